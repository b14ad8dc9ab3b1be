// A damaged preference file costs only what is damaged: the store starts from the previous
// generation, merged with every intact line of the damaged file. For each kind of damage, which
// unlocks survive, and that none intact in the file or in the previous generation is lost.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PrefsFolder.h"
#include "TestWorld.h"
#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"
#include "state/PreferenceArrays.h"

using Platform::FilePreferenceStore;
using Platform::LogCapture;
using Platform::LogLevel;
using Quenby::GameManager;
using Serialization::PreferenceArrays;
namespace fs = std::filesystem;

namespace {

using Lists = std::map<std::string, std::vector<int>>;

// A file as the program has written it since the format's first version: Quenby patients 3, 2,
// plaster 5; Tavrel patient 4, plasters 0, 7, 1.
const std::string kVersion1File =
    "clinic-prefs 1\n"
    "QuenbyUnlockedCharacterIndexes\tAQMAAAACAAAA\n"
    "QuenbyUnlockedPlasterIndexes\tAQUAAAA=\n"
    "TavrelUnlockedCharacterIndexes\tAQQAAAA=\n"
    "TavrelUnlockedPlasterIndexes\tAQAAAAAHAAAAAQAAAA==\n"
    "end 4 5877acd4\n";
const Lists kInFile = {{"QuenbyUnlockedCharacterIndexes", {3, 2}},
                       {"QuenbyUnlockedPlasterIndexes", {5}},
                       {"TavrelUnlockedCharacterIndexes", {4}},
                       {"TavrelUnlockedPlasterIndexes", {0, 7, 1}}};
// The generation before it: the unlocks until one write earlier.
const Lists kInPrevious = {{"QuenbyUnlockedCharacterIndexes", {3}},
                           {"QuenbyUnlockedPlasterIndexes", {5}},
                           {"TavrelUnlockedCharacterIndexes", {4}}};

using Testing::ReadFile;
using Testing::WriteFile;

Lists ListsOf(const FilePreferenceStore& store) {
    Lists lists;
    for (const std::string& key : store.Keys())
        lists[key] = PreferenceArrays::ParseIntArray(*store.GetString(key)).value();
    return lists;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The entries of the lines of `damaged` that are whole lines of the good file.
Lists IntactLines(const std::string& damaged) {
    Lists lists;
    std::string good = kVersion1File;
    for (size_t at = 0; at < damaged.size();) {
        size_t end = damaged.find('\n', at);
        if (end == std::string::npos)
            break;
        std::string line = damaged.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t tab = line.find('\t');
        if (tab != std::string::npos && good.find("\n" + line + "\n") != std::string::npos)
            lists[line.substr(0, tab)] = *PreferenceArrays::ParseIntArray(line.substr(tab + 1));
    }
    return lists;
}

struct DamagedFileTest : ::testing::Test, Testing::PrefsFolder {
    DamagedFileTest() : PrefsFolder("clinic-damaged") {}

    // The previous generation as the store writes it.
    void WritePrevious() {
        const std::string scratch = (folder / "scratch").string();
        {
            FilePreferenceStore store(scratch);
            for (const auto& [key, list] : kInPrevious)
                ASSERT_TRUE(PreferenceArrays::SetIntArray(store, key, list));
        }
        fs::rename(scratch, path + ".previous");
        for (const char* left : {".lock", ".previous"})
            fs::remove(scratch + left);
    }
};

TEST_F(DamagedFileTest, AVersion1FileIsReadWithNothingLost) {
    WriteFile(path, kVersion1File);
    {
        LogCapture log;
        FilePreferenceStore store(path, GameManager::PreferenceRules());
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(ListsOf(store), kInFile);
        // Written back by this code, the file is the same bytes.
        ASSERT_TRUE(store.DeleteKey("absent"));
        ASSERT_TRUE(store.SetString("extra", "x"));
        ASSERT_TRUE(store.DeleteKey("extra"));
    }
    EXPECT_EQ(ReadFile(path), kVersion1File);

    Testing::TestWorld t;
    t.world.SetPrefs(std::make_unique<FilePreferenceStore>(path, GameManager::PreferenceRules()));
    auto& state = t.Make("State").AddComponent<GameManager>();
    t.Frames(1);
    state.SetSelectedGameToPlay(Common::Game::Tavrel);
    EXPECT_EQ(*state.unlockedPlasterIndexes, (std::vector<int>{0, 7, 1}));
    state.selectedPatientIndex = 6;
    state.NewCharacterUnlocked();
    EXPECT_EQ(ReadFile(path + ".previous"), kVersion1File);
    EXPECT_EQ(ListsOf(FilePreferenceStore(path))["TavrelUnlockedCharacterIndexes"],
              (std::vector<int>{4, 6}));
}

TEST_F(DamagedFileTest, EachDamageCostsOnlyWhatIsDamaged) {
    struct Case {
        std::string what;
        std::string bytes;
        bool previous = true;              // with the previous generation beside it
        std::optional<Lists> survivors{};  // exactly these, where the damage allows saying so
        bool setAside = true;
    };
    const std::string& good = kVersion1File;
    const Lists previousOnly = kInPrevious;
    Lists quenbyPatientFromPrevious = kInFile;
    quenbyPatientFromPrevious["QuenbyUnlockedCharacterIndexes"] = {3};
    std::string crlf;
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    std::vector<Case> cases = {
        // A character no Base64 has: the line is dropped, its list comes from the generation.
        {"a flipped character in a value", Replaced(good, "AQMAAAACAAAA", "AQMAAAACA*AA"), true,
         quenbyPatientFromPrevious},
        // Still Base64 of a whole array: version 1 has no check per line, so the altered entry
        // comes in beside the generation's (tested by the property below only).
        {"a flipped character in a value, still an array",
         Replaced(good, "AQMAAAACAAAA", "AQMAAAACAAAB")},
        {"a flipped character in a key",
         Replaced(good, "QuenbyUnlockedCharacterIndexes", "QuenbyUnlockedCharacterIndexEs"), true,
         quenbyPatientFromPrevious},
        {"a flipped character in the check sum", Replaced(good, "5877acd4", "5877acd5"), true,
         kInFile},
        {"CRLF line ends", crlf, true, kInFile, false},
        {"CRLF line ends, cut short", crlf.substr(0, crlf.find("TavrelUnlockedPlaster")), true,
         Lists{{"QuenbyUnlockedCharacterIndexes", {3, 2}},
               {"QuenbyUnlockedPlasterIndexes", {5}},
               {"TavrelUnlockedCharacterIndexes", {4}}}},
        {"empty", "", true, previousOnly},
        {"version 0", Replaced(good, "clinic-prefs 1", "clinic-prefs 0"), true, kInFile},
        {"version 2", Replaced(good, "clinic-prefs 1", "clinic-prefs 2"), true, kInFile},
        {"another program's file", "[Settings]\nvolume=1\nlast=AQMAAAA=\n", true, previousOnly},
        {"cut after the Quenby lines, no previous generation", good.substr(0, good.find("Tavrel")),
         false,
         Lists{{"QuenbyUnlockedCharacterIndexes", {3, 2}}, {"QuenbyUnlockedPlasterIndexes", {5}}}},
        {"empty, no previous generation", "", false, Lists{}},
    };
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"cut to " + std::to_string(cut) + " bytes", good.substr(0, cut)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        if (c.previous)
            WritePrevious();
        WriteFile(path, c.bytes);
        LogCapture log;
        Lists got;
        {
            FilePreferenceStore store(path, GameManager::PreferenceRules());
            got = ListsOf(store);
            EXPECT_TRUE(store.Writable());
        }
        if (c.survivors) {
            EXPECT_EQ(got, *c.survivors);
        }
        // None intact in the file or in the previous generation is lost, and nothing comes in
        // that was in neither (but for an entry altered in place).
        Lists intact = IntactLines(c.bytes);
        for (const Lists& source : {c.previous ? kInPrevious : Lists{}, intact})
            for (const auto& [key, list] : source)
                for (int entry : list)
                    EXPECT_EQ(std::count(got[key].begin(), got[key].end(), entry),
                              std::count(list.begin(), list.end(), entry))
                        << key << " lost " << entry;
        if (c.what.find("still an array") == std::string::npos) {
            for (const auto& [key, list] : got) {
                const std::vector<int>& known = kInFile.count(key) ? kInFile.at(key) : list;
                for (int entry : list)
                    EXPECT_NE(std::find(known.begin(), known.end(), entry), known.end())
                        << key << " gained " << entry;
            }
        }

        if (!c.setAside) {
            EXPECT_FALSE(fs::exists(path + ".damaged-1"));
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
            continue;
        }
        // Set aside as it was, one error naming the file, the copy and where each list came from.
        EXPECT_EQ(ReadFile(path + ".damaged-1"), c.bytes);
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(line.find("\"" + path + ".damaged-1\""), std::string::npos) << line;
        if (c.previous) {
            EXPECT_NE(line.find("from \"" + path + ".previous\""), std::string::npos) << line;
        }
        if (!intact.empty()) {
            EXPECT_NE(line.find("from what of the damaged file is intact"), std::string::npos)
                << line;
        }
        // What was recovered is written back: the next start reads it clean.
        LogCapture again;
        EXPECT_EQ(ListsOf(FilePreferenceStore(path, GameManager::PreferenceRules())), got);
        EXPECT_TRUE(again.Lines().empty());
    }
}

// Without the lock (its place taken by a folder, or a read-only folder) a damaged file is read for
// what can be recovered, and left as it is: nothing is written.
TEST_F(DamagedFileTest, WithoutTheLockADamagedFileIsRecoveredInMemoryAndLeftAlone) {
    WritePrevious();
    const std::string damaged = kVersion1File.substr(0, kVersion1File.find("Tavrel"));
    WriteFile(path, damaged);
    fs::remove(path + ".lock");
    fs::create_directory(path + ".lock");
    LogCapture log;
    FilePreferenceStore store(path, GameManager::PreferenceRules());
    Lists expected = kInPrevious;
    expected["QuenbyUnlockedCharacterIndexes"] = {3, 2};
    EXPECT_EQ(ListsOf(store), expected);
    EXPECT_FALSE(store.Writable());
    EXPECT_FALSE(store.SetString("a", "b"));
    EXPECT_EQ(ReadFile(path), damaged);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "lock file"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "from what of the damaged file is intact"));
}

// The file lost outright (deleted by something else) leaves the previous generation to start from.
TEST_F(DamagedFileTest, AMissingFileWithAPreviousGenerationStartsFromIt) {
    WritePrevious();
    LogCapture log;
    EXPECT_EQ(ListsOf(FilePreferenceStore(path, GameManager::PreferenceRules())), kInPrevious);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is missing; starting from"));
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
