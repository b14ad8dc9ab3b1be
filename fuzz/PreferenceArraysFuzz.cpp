// Fuzz target: the Base64 integer arrays stored as preference values. Any text decodes to an
// array or to an empty one; decoded bytes encode and decode again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Preferences.h"
#include "state/PreferenceArrays.h"

using Serialization::PreferenceArrays;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::uint8_t> bytes;
    if (PreferenceArrays::DecodeBase64(text, bytes)) {
        std::vector<std::uint8_t> again;
        Fuzz::Require(PreferenceArrays::DecodeBase64(PreferenceArrays::EncodeBase64(bytes), again),
                      "encoded bytes decode");
        Fuzz::Require(again == bytes, "encoded bytes decode to the same bytes");
    }

    Platform::MemoryPreferenceStore store;
    store.SetString("Unlocked", text);
    std::vector<std::int32_t> values = PreferenceArrays::GetIntArray(store, "Unlocked", 0, 8);
    Fuzz::Require(PreferenceArrays::SetIntArray(store, "Unlocked", values),
                  "a memory store keeps the array");
    Fuzz::Require(PreferenceArrays::GetIntArray(store, "Unlocked", 0, 8) == values,
                  "an array reads back unchanged");
    return 0;
}
