/*
 * Turns lists of 32-bit integers into Base64 texts and back, and reads, replaces or merges such
 * lists in a preference store. Writing goes from integers to bytes to text; reading goes the same
 * way back and checks the text, the length and the kind byte before it takes an element. Replacing
 * overwrites what is stored, while merging does its read, union and write inside one store update.
 * Nothing is kept between calls: the store passed in holds all the state.
 */
#include "state/PreferenceArrays.h"

#include <cassert>
#include <map>
#include <string>

#include "platform/core/Log.h"

namespace Serialization {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet, so the two must change together: 'A' gives 0, 'a' 26, '0' 52. The
// padding sign gives -1 like any foreign character, which is how padding in a wrong place is
// refused.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Little-endian whatever the device's own byte order, so stored values travel between devices.
void AppendInt32(std::vector<std::uint8_t>& bytes, std::int32_t value) {
    // Shifting the unsigned form keeps negative numbers well defined: -2 becomes 0xFFFFFFFE and is
    // appended as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFFu));
}

// Does no range check: four bytes must exist from `offset` on. Both callers ensure this by first
// requiring a length of 1 + 4n.
std::int32_t ReadInt32(const std::vector<std::uint8_t>& bytes, size_t offset) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(bytes[offset + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

bool PreferenceArrays::SetIntArray(Platform::PreferenceStore& store, std::string_view key,
                                   const std::vector<std::int32_t>& values) {
    return store.SetString(key, EncodeIntArray(values));
}

// {1, 3} becomes the nine bytes 01 01 00 00 00 03 00 00 00 and the text "AQEAAAADAAAA". An empty
// list is the kind byte alone, "AQ==", so it stays distinct from an absent key.
std::string PreferenceArrays::EncodeIntArray(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(1 + 4 * values.size());
    bytes.push_back(KindInt32);
    for (std::int32_t v : values)
        AppendInt32(bytes, v);
    return EncodeBase64(bytes);
}

std::optional<std::vector<std::int32_t>> PreferenceArrays::ParseIntArray(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // An empty text decodes successfully to no bytes, so emptiness must be ruled out before
    // bytes[0] is read.
    if (!DecodeBase64(text, bytes) || bytes.empty() || (bytes.size() - 1) % 4 != 0 ||
        bytes[0] != KindInt32)
        return std::nullopt;
    std::vector<std::int32_t> values;
    values.reserve((bytes.size() - 1) / 4);
    for (size_t offset = 1; offset < bytes.size(); offset += 4)
        values.push_back(ReadInt32(bytes, offset));
    return values;
}

std::vector<std::int32_t> PreferenceArrays::Union(const std::vector<std::int32_t>& stored,
                                                  const std::vector<std::int32_t>& added) {
    // Counts how many stored copies of each number can still absorb an added one. With {2, 2, 5}
    // stored and {2, 2, 2, 7} added, two of the 2s are absorbed and the result is {2, 2, 5, 2, 7}.
    std::map<std::int32_t, size_t> unmatched;
    for (std::int32_t v : stored)
        ++unmatched[v];
    std::vector<std::int32_t> all = stored;
    for (std::int32_t v : added) {
        auto it = unmatched.find(v);
        if (it != unmatched.end() && it->second > 0)
            --it->second;
        else
            all.push_back(v);
    }
    return all;
}

std::optional<std::vector<std::int32_t>> PreferenceArrays::MergeIntArray(
    Platform::PreferenceStore& store, std::string_view key,
    const std::vector<std::int32_t>& values) {
    std::optional<std::string> written =
        store.UpdateString(key, [&](const std::optional<std::string>& stored) {
            // The union is built from the text the store hands in here, not from one read earlier,
            // or entries stored in between would be lost.
            std::optional<std::vector<std::int32_t>> old =
                stored ? ParseIntArray(*stored) : std::nullopt;
            return EncodeIntArray(Union(old.value_or(std::vector<std::int32_t>{}), values));
        });
    if (!written)
        return std::nullopt;
    // This text was encoded in the callback, so it parses, and an empty result still means only a
    // refused write.
    return ParseIntArray(*written);
}

std::vector<std::int32_t> PreferenceArrays::GetIntArray(const Platform::PreferenceStore& store,
                                                        std::string_view key,
                                                        std::int32_t defaultValue,
                                                        std::int32_t defaultSize) {
    // A negative size would turn into a huge length in the cast to size_t below.
    assert(defaultSize >= 0);
    const std::optional<std::string> text = store.GetString(key);
    if (!text)
        return std::vector<std::int32_t>(static_cast<size_t>(defaultSize), defaultValue);

    // Text that is not Base64 at all counts as damaged too: it cannot have been written by us.
    std::vector<std::uint8_t> bytes;
    if (!DecodeBase64(*text, bytes) || bytes.empty() || (bytes.size() - 1) % 4 != 0) {
        Platform::Log::Error("Corrupt preference file for " + std::string(key));
        return {};
    }
    // Tested after the length, so an array of another kind whose size does not fit 1 + 4n is
    // reported as corrupt instead.
    if (bytes[0] != KindInt32) {
        Platform::Log::Error(std::string(key) + " is not a Int32 array");
        return {};
    }
    std::vector<std::int32_t> values;
    values.reserve((bytes.size() - 1) / 4);
    for (size_t offset = 1; offset < bytes.size(); offset += 4)
        values.push_back(ReadInt32(bytes, offset));
    return values;
}

std::string PreferenceArrays::EncodeBase64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Bytes missing from the last group stay zero bits: a single 01 gives the sextets 0 and
        // 16, "AQ", and two padding signs complete the four.
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

bool PreferenceArrays::DecodeBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding only at the very end: "xx==" or "xxx=".
        const int pad =
            last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            // Counted padding supplies zero bits. A '=' elsewhere, as in "AQ=A", reaches SextetOf
            // and ends the decoding, with the groups before it still in `bytes`.
            const int sextet = k >= 4 - pad ? 0 : SextetOf(text[i + static_cast<size_t>(k)]);
            if (sextet < 0)
                return false;
            group = (group << 6) | static_cast<std::uint32_t>(sextet);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        // "AQ==" has pad 2 and yields one byte, "AQE=" has pad 1 and yields two, and an unpadded
        // group yields three.
        if (pad < 2)
            bytes.push_back(static_cast<std::uint8_t>((group >> 8) & 0xFFu));
        if (pad < 1)
            bytes.push_back(static_cast<std::uint8_t>(group & 0xFFu));
    }
    return true;
}

}  // namespace Serialization
