#pragma once
// Arrays of 32-bit integers in the preference store, which keeps only texts. The stored text is
// the standard padded Base64 of one element-kind byte (1 = 32-bit integer) followed by every
// element as four little-endian bytes. Values live on players' devices across versions, so this
// layout must never change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Preferences.h"

namespace Serialization {

class PreferenceArrays {
public:
    static constexpr std::uint8_t KindInt32 = 1;

    // Replaces the value under `key`. False only when the store refuses the write.
    static bool SetIntArray(Platform::PreferenceStore& store, std::string_view key,
                            const std::vector<std::int32_t>& values);
    // An absent key gives `defaultSize` copies of `defaultValue`. A value that is damaged (not
    // Base64, or a length that is not 1 + 4n) or holds another element kind gives an empty array
    // and one error line; the stored value is left as it is.
    static std::vector<std::int32_t> GetIntArray(const Platform::PreferenceStore& store,
                                                 std::string_view key, std::int32_t defaultValue,
                                                 std::int32_t defaultSize);

    // Merges `values` into the array stored under `key`, reading it afresh under the store's lock:
    // the stored entries first, then those of `values` beyond them (see Union). A stored value
    // that is damaged counts as empty and is replaced. Returns the array now stored, or none when
    // the store refused the write.
    static std::optional<std::vector<std::int32_t>> MergeIntArray(
        Platform::PreferenceStore& store, std::string_view key,
        const std::vector<std::int32_t>& values);
    // `stored`, then every entry of `added` that `stored` does not already hold as often: a list
    // that only grows, in the order the entries were first stored.
    static std::vector<std::int32_t> Union(const std::vector<std::int32_t>& stored,
                                           const std::vector<std::int32_t>& added);
    // The array in a stored text, without a log line; none when the text is not one.
    static std::optional<std::vector<std::int32_t>> ParseIntArray(std::string_view text);
    static std::string EncodeIntArray(const std::vector<std::int32_t>& values);

    // The text form on its own.
    static std::string EncodeBase64(const std::vector<std::uint8_t>& bytes);
    // False for text that is not padded Base64: other characters, a length that is not a multiple
    // of four, or padding anywhere but at the end.
    static bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& bytes);
};

}  // namespace Serialization
