#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PrefsFolder.h"
#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

using Testing::ReadFile;
using Testing::WriteFile;

// A fresh folder per test, removed afterwards.
struct PreferenceFileTest : ::testing::Test, Testing::PrefsFolder {
    PreferenceFileTest() : PrefsFolder("clinic-prefs") {}

    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        // Directory iteration has no defined order; sorting makes the result comparable with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Tabs, newlines, backslashes and carriage returns appear here in keys or values, along with an
// empty key and an empty value, which must stay distinct from a missing entry.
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
    // A folder at the file's own path exists but cannot be read as a file, whatever the user's
    // permissions.
    fs::create_directory(path);
    LogCapture log;
    FilePreferenceStore store(path);
    EXPECT_FALSE(store.Writable());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the preference file"));
    EXPECT_FALSE(store.SetString("a", "b"));
    EXPECT_TRUE(fs::is_directory(path));
}

// Links planted where the store writes beside the file (the old shared temporary name, the
// previous generation, the lock file) never have their targets written.
TEST_F(PreferenceFileTest, PlantedLinksBesideTheFileAreNeverWrittenThrough) {
    const fs::path target = folder / "precious";
    for (const char* planted : {".tmp", ".previous", ".lock"}) {
        SCOPED_TRACE(planted);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        WriteFile(target, "root:x:0:0\n");
        {
            FilePreferenceStore store(path);
            ASSERT_TRUE(store.SetString("a", "1"));
        }
        fs::remove(path + planted);
        fs::create_symlink(target, path + planted);
        LogCapture log;
        FilePreferenceStore store(path);
        bool written = store.SetString("a", "2") && store.SetString("b", "3");
        EXPECT_EQ(ReadFile(target), "root:x:0:0\n");
        if (std::string(planted) == ".lock") {
            // The lock cannot be taken through a link: refused, and said so.
            EXPECT_FALSE(written);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "lock file"));
        } else {
            EXPECT_TRUE(written);
            EXPECT_EQ(FilePreferenceStore(path).GetString("b"), std::optional<std::string>("3"));
        }
    }
}

// A preference file that is a link stays one: the store writes beside the link's target.
TEST_F(PreferenceFileTest, ALinkedFileKeepsItsLinkAndIsWrittenBesideItsTarget) {
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "prefs.txt";
    {
        FilePreferenceStore store(target.string());
        ASSERT_TRUE(store.SetString("kept", "yes"));
    }
    fs::create_symlink(target, path);
    {
        FilePreferenceStore store(path);
        EXPECT_EQ(store.GetString("kept"), std::optional<std::string>("yes"));
        EXPECT_EQ(store.Path(), target.string());
        ASSERT_TRUE(store.SetString("added", "too"));
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), target);
    EXPECT_EQ(FilePreferenceStore(path).GetString("added"), std::optional<std::string>("too"));
    EXPECT_TRUE(fs::exists(target.string() + ".previous"));
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>({"prefs.txt", "real"}));

    // A link to nothing is refused, and left as it is.
    fs::remove(path);
    fs::create_symlink(folder / "nowhere", path);
    EXPECT_EQ(FilePreferenceStore::PathProblem(path), "is a link to nothing");
    LogCapture log;
    FilePreferenceStore dangling(path);
    EXPECT_FALSE(dangling.Writable());
    EXPECT_FALSE(dangling.SetString("a", "b"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

// Anything but a regular file (or a missing one) is refused before it is opened, and a store
// given one anyway reads nothing from it, never waits on it and leaves it where it is.
TEST_F(PreferenceFileTest, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string sub = (folder / "sub").string();
    fs::create_directory(sub);
    struct Case {
        std::string path, problem;
    };
    for (const Case& c : {Case{"/dev/null", "is a device, not a preference file"},
                          Case{"/dev/zero", "is a device, not a preference file"},
                          Case{fifo, "is a pipe, not a preference file"},
                          Case{sub, "is a folder, not a preference file"}, Case{path, ""}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FilePreferenceStore::PathProblem(c.path), c.problem);
    }
    for (const std::string& p : {fifo, sub}) {
        LogCapture log;
        FilePreferenceStore store(p);
        EXPECT_FALSE(store.Writable());
        EXPECT_FALSE(store.SetString("a", "b"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the preference file"));
    }
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>({"fifo", "sub"}));
}

// A folder that cannot be flushed after the rename (some file systems refuse): the new content
// is the file, so it is kept and the write reported done, with a warning.
TEST_F(PreferenceFileTest, AFailedFolderFlushAfterTheRenameKeepsTheNewContent) {
    FilePreferenceStore store(path);
    ASSERT_TRUE(store.SetString("first", "1"));
    LogCapture log;
    FilePreferenceStore::FailFolderFlushForTesting(true);
    EXPECT_TRUE(store.SetString("second", "2"));
    FilePreferenceStore::FailFolderFlushForTesting(false);
    EXPECT_EQ(store.GetString("second"), std::optional<std::string>("2"));
    EXPECT_EQ(FilePreferenceStore(path).GetString("second"), std::optional<std::string>("2"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("cannot flush the folder"), std::string::npos);
}

// Another copy's writes come in on Refresh, and a write of one key keeps the other copy's keys.
TEST_F(PreferenceFileTest, WritesKeepAnotherCopysKeysAndRefreshTakesThemIn) {
    FilePreferenceStore a(path), b(path);
    ASSERT_TRUE(a.SetString("from a", "1"));
    EXPECT_FALSE(b.HasKey("from a"));
    ASSERT_TRUE(b.SetString("from b", "2"));
    EXPECT_EQ(b.GetString("from a"), std::optional<std::string>("1"));
    EXPECT_TRUE(a.Refresh());
    EXPECT_EQ(a.GetString("from b"), std::optional<std::string>("2"));
    EXPECT_FALSE(a.Refresh());
    EXPECT_EQ(a.UpdateString("from b",
                             [](const std::optional<std::string>& stored) {
                                 return stored.value_or("") + "+a";
                             }),
              std::optional<std::string>("2+a"));
    EXPECT_TRUE(b.Refresh());
    EXPECT_EQ(b.GetString("from b"), std::optional<std::string>("2+a"));
}

TEST_F(PreferenceFileTest, UserDataPathFollowsXdgThenHome) {
    // Copies the text, because the pointer from getenv may stop being valid once the variable is
    // changed.
    auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // An unset variable and an empty one are different states, so the optional decides between
    // unsetenv and setenv.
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
    // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
    // .local/share under HOME.
    for (const Case& k : {Case{data, data + "/clinic/prefs.txt"},
                          Case{std::nullopt, user + "/.local/share/clinic/prefs.txt"},
                          Case{"", user + "/.local/share/clinic/prefs.txt"},
                          Case{"relative/data", user + "/.local/share/clinic/prefs.txt"}}) {
        SCOPED_TRACE(k.xdg.value_or("(unset)"));
        restore("XDG_DATA_HOME", k.xdg);
        setenv("HOME", user.c_str(), 1);
        std::string got = FilePreferenceStore::UserDataPath();
        EXPECT_EQ(got, k.expected);
        // Asking for the path also creates its parent folders, so a store can write there straight
        // away.
        EXPECT_TRUE(fs::is_directory(fs::path(got).parent_path()));
    }
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    {
        LogCapture log;
        EXPECT_EQ(FilePreferenceStore::UserDataPath(), "");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no home folder"));
    }
    // The environment is shared by the whole process, so later tests would see the changes. The
    // checks above are EXPECT, which carry on after a failure, so these lines are still reached.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
