/*
 * Pins down the text form of stored integer arrays: Base64 of a kind byte followed by four
 * little-endian bytes per number. One table of value and text pairs is used in both directions, so
 * writing and reading cannot drift apart. The remaining tests cover damaged text, an absent key
 * and a store that refuses to write.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "state/PreferenceArrays.h"

using Serialization::PreferenceArrays;

namespace {

// One array and its exact stored text. For example, 0x12345678 is stored as the bytes 01 78 56 34
// 12, which encode to AXhWNBI=.
struct Golden {
    std::vector<int> values;
    const char* text;
};

// Values already stored on players' devices must keep reading back the same.
const Golden kGolden[] = {
    {{}, "AQ=="},       {{3}, "AQMAAAA="},          {{3, 2}, "AQMAAAACAAAA"},
    {{-1}, "Af////8="}, {{0x12345678}, "AXhWNBI="}, {{INT_MIN, INT_MAX}, "AQAAAID///9/"},
};

TEST(PreferenceArrays, GoldenValuesWriteAsTheirStoredText) {
    for (const Golden& g : kGolden) {
        Platform::MemoryPreferenceStore store;
        EXPECT_TRUE(PreferenceArrays::SetIntArray(store, "Key", g.values));
        EXPECT_EQ(store.GetString("Key"), g.text);
    }
}

TEST(PreferenceArrays, GoldenTextsReadAsTheirValues) {
    for (const Golden& g : kGolden) {
        Platform::MemoryPreferenceStore store;
        store.SetString("Key", g.text);
        Platform::LogCapture log;
        // The defaults 9 and 2 would give 9, 9. The stored empty array AQ== must read as empty
        // instead, because its key is present.
        EXPECT_EQ(PreferenceArrays::GetIntArray(store, "Key", 9, 2), g.values) << g.text;
        EXPECT_TRUE(log.Lines().empty()) << g.text;
    }
}

TEST(PreferenceArrays, DamagedOrForeignValuesReadEmptyWithOneErrorAndStayStored) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The float text decodes to five bytes, a correct length for one number. Its kind byte is 0
    // and not 1, which is why it has its own message.
    const Case cases[] = {
        {"AQMAAAAC", "Corrupt preference file for Key"},  // kind byte plus five
        {"", "Corrupt preference file for Key"},          // no kind byte at all
        {"AAAAgD8=", "Key is not a Int32 array"},         // a float array (1.0)
        {"not base64!", "Corrupt preference file for Key"},
        {"AQMAAAA", "Corrupt preference file for Key"},   // unpadded
        {"AQ==AQ==", "Corrupt preference file for Key"},  // padding inside
        {"A===", "Corrupt preference file for Key"},
        {"AQMA AAA=", "Corrupt preference file for Key"},
    };
    for (const Case& c : cases) {
        Platform::MemoryPreferenceStore store;
        store.SetString("Key", c.text);
        Platform::LogCapture log;
        // A damaged value gives an empty list, not the defaults 7, 7, 7 that an absent key would
        // give.
        EXPECT_TRUE(PreferenceArrays::GetIntArray(store, "Key", 7, 3).empty()) << c.text;
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0].level, Platform::LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, c.error);
        // Reading must leave the bad text in the store as it was.
        EXPECT_EQ(store.GetString("Key"), c.text);
    }
}

TEST(PreferenceArrays, AbsentKeyGivesTheDefaults) {
    Platform::MemoryPreferenceStore store;
    EXPECT_EQ(PreferenceArrays::GetIntArray(store, "Key", 7, 3), (std::vector<int>{7, 7, 7}));
    EXPECT_TRUE(PreferenceArrays::GetIntArray(store, "Key", 0, 0).empty());
}

// The result is how a caller learns that nothing was stored.
TEST(PreferenceArrays, RefusedWriteReturnsFalse) {
    Platform::MemoryPreferenceStore store;
    store.SetRefuseWrites(true);
    EXPECT_FALSE(PreferenceArrays::SetIntArray(store, "Key", {1}));
    EXPECT_FALSE(store.HasKey("Key"));
}

}  // namespace
