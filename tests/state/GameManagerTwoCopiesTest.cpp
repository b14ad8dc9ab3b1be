// Two copies of the program on one preference file (two windows) keep each other's unlocks: each
// copy is a child process unlocking patients of the same game, driven step by step so that every
// order of starts and unlocks happens, and then left to write at the same time, many times over.
// Every unlock a copy reported stored is in the file afterwards, and a restart shows them all.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AppRun.h"
#include "TestWorld.h"
#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"
#include "state/PreferenceArrays.h"

using Common::Game;
using Quenby::GameManager;
namespace fs = std::filesystem;

namespace {

// A copy of the game with Tavrel selected.
struct TavrelRun : Testing::AppRun {
    explicit TavrelRun(const std::string& prefs) : AppRun(prefs) {
        state->SetSelectedGameToPlay(Game::Tavrel);
    }
    std::vector<int> Stored() {
        auto text = t.world.Prefs().GetString(GameManager::TavrelCharacterKey);
        return text ? Serialization::PreferenceArrays::ParseIntArray(*text).value_or(
                          std::vector<int>{})
                    : std::vector<int>{};
    }
};

bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One copy of the program. Commands: unlock patient n (n >= 0), unlock `count` patients from n
// on, stepping by 2, as fast as it can (-count-1, n), end (INT32_MIN). It answers each unlock
// with the patient's number when the stored list then holds it, and -1 otherwise.
class Copy {
public:
    explicit Copy(const std::string& prefs) {
        int commands[2], answers[2];
        EXPECT_EQ(pipe(commands), 0);
        EXPECT_EQ(pipe(answers), 0);
        _pid = fork();
        if (_pid == 0) {
            close(commands[1]);
            close(answers[0]);
            Run(prefs, commands[0], answers[1]);
        }
        close(commands[0]);
        close(answers[1]);
        _commands = commands[1];
        _answers = answers[0];
        int ready = 0;
        EXPECT_TRUE(ReadAll(_answers, &ready, sizeof ready));  // the file is read
    }
    ~Copy() {
        if (_pid < 0)
            return;
        int end[2] = {INT32_MIN, 0};
        EXPECT_EQ(write(_commands, end, sizeof end), static_cast<ssize_t>(sizeof end));
        int status = 0;
        EXPECT_EQ(waitpid(_pid, &status, 0), _pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        close(_commands);
        close(_answers);
    }
    // Sends the command; Answers() collects what it reports.
    void Unlock(int patient, int count = 1) {
        int command[2] = {count == 1 ? patient : -count - 1, patient};
        EXPECT_EQ(write(_commands, command, sizeof command), static_cast<ssize_t>(sizeof command));
        _pending += count;
    }
    // Kills the copy at once (SIGKILL); returns the unlocks it reported stored before.
    std::set<int> Kill() {
        kill(_pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(_pid, &status, 0), _pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        _pid = -1;
        close(_commands);
        std::set<int> stored;
        for (int answer; ReadAll(_answers, &answer, sizeof answer);)
            if (answer >= 0)
                stored.insert(answer);
        close(_answers);
        return stored;
    }
    std::set<int> Answers() {
        std::set<int> stored;
        for (; _pending > 0; --_pending) {
            int answer = -1;
            EXPECT_TRUE(ReadAll(_answers, &answer, sizeof answer));
            EXPECT_GE(answer, 0) << "an unlock was not stored";
            stored.insert(answer);
        }
        return stored;
    }

private:
    [[noreturn]] static void Run(const std::string& prefs, int commands, int answers) {
        Platform::LogCapture log;
        TavrelRun run(prefs);
        auto unlock = [&](int patient) {
            run.state->selectedPatientIndex = patient;
            run.state->NewCharacterUnlocked();
            const std::vector<int> stored = run.Stored();
            int answer = std::count(stored.begin(), stored.end(), patient) == 1 ? patient : -1;
            if (write(answers, &answer, sizeof answer) != sizeof answer)
                _exit(2);
        };
        int ready = 0;
        if (write(answers, &ready, sizeof ready) != sizeof ready)
            _exit(2);
        for (int command[2]; ReadAll(commands, command, sizeof command);) {
            if (command[0] == INT32_MIN) {
                for (const auto& line : log.Lines())
                    std::fprintf(stderr, "copy %d logged: %s\n", getpid(), line.text.c_str());
                _exit(log.Lines().empty() ? 0 : 3);
            }
            if (command[0] >= 0) {
                unlock(command[0]);
                continue;
            }
            for (int i = 0; i < -command[0] - 1; ++i)
                unlock(command[1] + 2 * i);
        }
        _exit(4);
    }

    pid_t _pid = -1;
    int _commands = -1, _answers = -1;
    int _pending = 0;
};

struct TwoCopiesTest : ::testing::Test {
    fs::path folder;
    std::string prefs;
    TwoCopiesTest() {
        std::string pattern = (fs::temp_directory_path() / "clinic-copies-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        prefs = (folder / "prefs.txt").string();
    }
    ~TwoCopiesTest() override { fs::remove_all(folder); }

    std::set<int> AfterRestart() {
        Platform::LogCapture log;
        TavrelRun run(prefs);
        EXPECT_TRUE(log.Lines().empty());
        std::vector<int> list = *run.state->unlockedPatientIndexes;
        std::set<int> all(list.begin(), list.end());
        EXPECT_EQ(all.size(), list.size()) << "a patient is in the list twice";
        return all;
    }
};

// Every order of the two copies' starts (each reads the file) and unlocks, the start of a copy
// before its own unlock: B started, A unlocks patient 2, B unlocks patient 3 is the third.
TEST_F(TwoCopiesTest, EveryOrderOfStartsAndUnlocksKeepsBothUnlocks) {
    const std::vector<std::string> orders = {"AaBb", "ABab", "ABba", "BAab", "BAba", "BbAa"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        std::unique_ptr<Copy> a, b;
        std::set<int> reported;
        for (char step : order) {
            switch (step) {
                case 'A':
                    a = std::make_unique<Copy>(prefs);
                    break;
                case 'B':
                    b = std::make_unique<Copy>(prefs);
                    break;
                case 'a':
                    a->Unlock(2);
                    reported.merge(a->Answers());
                    break;
                case 'b':
                    b->Unlock(3);
                    reported.merge(b->Answers());
                    break;
            }
        }
        a.reset();
        b.reset();
        EXPECT_EQ(reported, (std::set<int>{2, 3}));
        EXPECT_EQ(AfterRestart(), (std::set<int>{2, 3}));
    }
}

// Both copies unlock as fast as they can at the same time, A the even patients and B the odd
// ones: their writes overlap again and again.
TEST_F(TwoCopiesTest, BothWritingAtOnceManyTimesOverLoseNothing) {
    std::set<int> reported;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Copy a(prefs), b(prefs);
        const int first = 100 * round;
        a.Unlock(first, 40);
        b.Unlock(first + 1, 40);
        reported.merge(a.Answers());
        reported.merge(b.Answers());
    }
    EXPECT_EQ(reported.size(), 4u * 80u);
    EXPECT_EQ(AfterRestart(), reported);
}

// One copy killed at any instant of its writes costs the other copy nothing, and leaves the file
// whole.
TEST_F(TwoCopiesTest, ACopyKilledWhileBothWriteCostsTheOtherNothing) {
    std::mt19937 random(25);
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    std::set<int> reported;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Copy a(prefs), b(prefs);
        const int first = 100 * round;
        a.Unlock(first, 20);
        b.Unlock(first + 1, 20);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        reported.merge(b.Kill());
        reported.merge(a.Answers());
    }
    // The killed copy may have stored an unlock it had no time to report.
    const std::set<int> after = AfterRestart();
    for (int r : reported)
        EXPECT_TRUE(after.count(r)) << "unlock " << r << " was reported stored and is gone";
    for (int r : after)
        EXPECT_TRUE(r % 100 < 40) << r << " was never unlocked";
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
}

// A copy that is only playing takes in the other copy's unlocks at its next frame (in the browser,
// another tab's, which the storage event brings into the file), and a list it holds beyond the
// stored one (the other copy's write lost it) is written again.
TEST_F(TwoCopiesTest, AnUnlockOfTheOtherCopyComesInAtTheNextFrame) {
    using Serialization::PreferenceArrays;
    {
        TavrelRun run(prefs);
        Platform::FilePreferenceStore other(prefs, GameManager::PreferenceRules());
        ASSERT_TRUE(PreferenceArrays::MergeIntArray(other, GameManager::TavrelCharacterKey, {2}));
        EXPECT_TRUE(run.state->unlockedPatientIndexes->empty());
        run.t.Frames(1);
        EXPECT_EQ(*run.state->unlockedPatientIndexes, std::vector<int>{2});
        run.state->selectedPatientIndex = 4;
        run.state->NewCharacterUnlocked();

        // A file written by something that knows nothing of the lock, holding neither.
        Platform::FilePreferenceStore unaware(prefs + ".other");
        ASSERT_TRUE(PreferenceArrays::SetIntArray(unaware, GameManager::TavrelCharacterKey, {5}));
        fs::rename(prefs + ".other", prefs);
        run.t.Frames(1);
        EXPECT_EQ(*run.state->unlockedPatientIndexes, (std::vector<int>{5, 2, 4}));
    }
    EXPECT_EQ(AfterRestart(), (std::set<int>{2, 4, 5}));
}

}  // namespace
