#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder per test, removed afterwards.
struct PreferenceFileTest : ::testing::Test {
    fs::path folder;
    std::string path;
    PreferenceFileTest() {
        std::string pattern = (fs::temp_directory_path() / "clinic-prefs-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = (folder / "prefs.txt").string();
    }
    ~PreferenceFileTest() override { fs::remove_all(folder); }

    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

const std::map<std::string, std::string> kAwkward = {
    {"QuenbyUnlockedCharacterIndexes", "CAAAAAABAAAA"},
    {"tab\tkey", "a\tb\t"},
    {"lines", "one\ntwo\n\nthree\n"},
    {"backslashes", "\\ \\\\ \\t \\n \\"},
    {"unicode", "Zähne 👁️ 眼科 ✓"},
    {"empty", ""},
    {"", "empty key"},
    {"crlf", "a\r\nb\r"},
};

TEST_F(PreferenceFileTest, AwkwardTextSurvivesReopening) {
    {
        LogCapture log;
        FilePreferenceStore store(path);
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_FALSE(
            fs::exists(path));  // a missing file is an empty store, made at the first write
        for (const auto& [k, v] : kAwkward)
            EXPECT_TRUE(store.SetString(k, v));
        EXPECT_TRUE(store.SetString("lines", "replaced\n"));
        EXPECT_TRUE(store.DeleteKey("empty"));
        EXPECT_TRUE(store.DeleteKey("never there"));
        EXPECT_TRUE(log.Lines().empty());
    }
    std::map<std::string, std::string> expected = kAwkward;
    expected["lines"] = "replaced\n";
    expected.erase("empty");

    LogCapture log;
    FilePreferenceStore reopened(path);
    std::vector<std::string> keys;
    for (const auto& [k, v] : expected) {
        keys.push_back(k);
        EXPECT_EQ(reopened.GetString(k), std::optional<std::string>(v)) << k;
    }
    EXPECT_EQ(reopened.Keys(), keys);
    EXPECT_FALSE(reopened.HasKey("empty"));
    EXPECT_TRUE(log.Lines().empty());
    // No temporary left: the file, its previous generation and the lock file.
    EXPECT_EQ(FilesInFolder(),
              (std::vector<std::string>{"prefs.txt", "prefs.txt.lock", "prefs.txt.previous"}));
    // One entry a line: what was escaped cannot break lines apart.
    std::string text = ReadFile(path);
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), expected.size() + 2);
}

// Every cut of the file, and every kind of damage, is detected: the file is set aside (kept, never
// overwritten), an error names both files, and the store starts usable; without a previous
// generation and with no rules to salvage by, empty. (What survives of unlocks:
// GameManagerDamagedFileTest.)
TEST_F(PreferenceFileTest, DamagedFileIsSetAsideAndLogged) {
    {
        FilePreferenceStore store(path);
        store.SetString("QuenbyUnlockedPlasterIndexes", "CAIAAAA=");
        store.SetString("note", "two\tparts");
    }
    const std::string good = ReadFile(path);
    std::vector<std::pair<std::string, std::string>> damages;
    for (size_t cut = 0; cut < good.size(); ++cut)
        damages.emplace_back("cut to " + std::to_string(cut) + " bytes", good.substr(0, cut));
    std::string flipped = good;
    flipped[good.find("CAI")] = 'X';
    damages.emplace_back("a changed byte", flipped);
    std::string version = good;
    version.replace(version.find(" 1\n"), 3, " 2\n");
    damages.emplace_back("a later version", version);
    damages.emplace_back("another file", "[Settings]\nvolume=1\n");
    damages.emplace_back("a doubled file", good + good);

    int n = 0;
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        WriteFile(path, bytes);
        fs::remove(path + ".previous");
        LogCapture log;
        FilePreferenceStore store(path);
        std::string aside = path + ".damaged-" + std::to_string(++n);
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_EQ(ReadFile(path), "clinic-prefs 1\nend 0 f6e9c44b\n");  // written back, empty
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadFile(aside), bytes);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find("\"" + path + "\""), std::string::npos);
        EXPECT_NE(log.Lines()[0].text.find("\"" + aside + "\""), std::string::npos);
        EXPECT_TRUE(store.Writable());
    }

    FilePreferenceStore store(path);
    EXPECT_TRUE(store.SetString("after", "works"));
    EXPECT_EQ(FilePreferenceStore(path).GetString("after"), std::optional<std::string>("works"));
    EXPECT_EQ(ReadFile(path + ".damaged-1"), "");  // set-aside files are never reused
}

// A write that fails changes neither memory nor the file. (The tests may run as root, so the
// lock file's place is blocked by a folder rather than by permissions.)
TEST_F(PreferenceFileTest, RefusedWriteChangesNothing) {
    FilePreferenceStore store(path);
    ASSERT_TRUE(store.SetString("kept", "old"));
    const std::string before = ReadFile(path);
    fs::remove(path + ".lock");
    fs::create_directory(path + ".lock");

    LogCapture log;
    EXPECT_FALSE(store.SetString("kept", "new"));
    EXPECT_FALSE(store.SetString("added", "x"));
    EXPECT_FALSE(store.DeleteKey("kept"));
    EXPECT_EQ(store.GetString("kept"), std::optional<std::string>("old"));
    EXPECT_FALSE(store.HasKey("added"));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(log.Count("preferences are not written"), 3u);

    fs::remove(path + ".lock");
    EXPECT_TRUE(store.SetString("kept", "new"));
    EXPECT_EQ(FilePreferenceStore(path).GetString("kept"), std::optional<std::string>("new"));
}

// A file that exists but cannot be read is not ours to replace.
TEST_F(PreferenceFileTest, UnreadableFileIsLeftAlone) {
    fs::create_directory(path);
    LogCapture log;
    FilePreferenceStore store(path);
    EXPECT_FALSE(store.Writable());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the preference file"));
    EXPECT_FALSE(store.SetString("a", "b"));
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(PreferenceFileTest, UserDataPathFollowsXdgThenHome) {
    auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    const auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    const std::string data = (folder / "data").string(), user = (folder / "user").string();
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    for (const Case& k : {Case{data, data + "/clinic/prefs.txt"},
                          Case{std::nullopt, user + "/.local/share/clinic/prefs.txt"},
                          Case{"", user + "/.local/share/clinic/prefs.txt"},
                          Case{"relative/data", user + "/.local/share/clinic/prefs.txt"}}) {
        SCOPED_TRACE(k.xdg.value_or("(unset)"));
        restore("XDG_DATA_HOME", k.xdg);
        setenv("HOME", user.c_str(), 1);
        std::string got = FilePreferenceStore::UserDataPath();
        EXPECT_EQ(got, k.expected);
        EXPECT_TRUE(fs::is_directory(fs::path(got).parent_path()));
    }
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    {
        LogCapture log;
        EXPECT_EQ(FilePreferenceStore::UserDataPath(), "");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no home folder"));
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
