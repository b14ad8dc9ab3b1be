// Unlocks survive a kill at any instant: a child process unlocks patients and plasters one after
// another through the state service into the real preference file and is killed with SIGKILL at
// random moments, many times over. After each kill the file reads back undamaged, and every
// unlock the child had reported as stored is in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

using Testing::AppRun;

// Unlock number j goes to one of the four stored lists: Quenby or Tavrel, patient or plaster.
Game GameOf(int j) {
    return j % 2 == 0 ? Game::Quenby : Game::Tavrel;
}
bool IsPlaster(int j) {
    return (j / 2) % 2 == 1;
}
std::string_view KeyOf(int j) {
    if (GameOf(j) == Game::Quenby)
        return IsPlaster(j) ? GameManager::QuenbyPlasterKey : GameManager::QuenbyCharacterKey;
    return IsPlaster(j) ? GameManager::TavrelPlasterKey : GameManager::TavrelCharacterKey;
}

// Every unlock number in the four lists as a new state service reads them.
std::set<int> Unlocked(GameManager& state) {
    std::set<int> all;
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        state.SetSelectedGameToPlay(game);
        all.insert(state.unlockedPatientIndexes->begin(), state.unlockedPatientIndexes->end());
        all.insert(state.unlockedPlasterIndexes->begin(), state.unlockedPlasterIndexes->end());
    }
    return all;
}

// Unlocks without end, each number once, going on from what the file holds; after each unlock
// whose list the store holds (it keeps a value only once the file is written) the number goes to
// `stored`.
[[noreturn]] void UnlockUntilKilled(const std::string& prefs, int stored) {
    AppRun run(prefs);
    GameManager& state = *run.state;
    std::set<int> had = Unlocked(state);
    int next = had.empty() ? 0 : *had.rbegin() + 1;
    for (int j = next;; ++j) {
        state.SetSelectedGameToPlay(GameOf(j));
        if (IsPlaster(j)) {
            state.NewPlasterUnlocked(j);
        } else {
            state.selectedPatientIndex = j;
            state.NewCharacterUnlocked();
        }
        const auto& list =
            IsPlaster(j) ? *state.unlockedPlasterIndexes : *state.unlockedPatientIndexes;
        const std::vector<std::int32_t> values(list.begin(), list.end());
        std::vector<std::uint8_t> bytes{Serialization::PreferenceArrays::KindInt32};
        for (std::int32_t v : values)
            for (int b = 0; b < 4; ++b)
                bytes.push_back(
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
        if (run.t.world.Prefs().GetString(KeyOf(j)) ==
                Serialization::PreferenceArrays::EncodeBase64(bytes) &&
            write(stored, &j, sizeof j) != sizeof j)
            break;
    }
    _exit(0);
}

// How many kills: CLINIC_KILL_ROUNDS for a long run, else a CI-sized number.
int Rounds() {
    const char* rounds = std::getenv("CLINIC_KILL_ROUNDS");
    return rounds ? std::max(1, std::atoi(rounds)) : 150;
}

TEST(GameManagerKillTest, EveryUnlockReportedStoredSurvivesAKillAtAnyInstant) {
    std::string pattern = (fs::temp_directory_path() / "clinic-kill-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string prefs = (folder / "prefs.txt").string();

    std::mt19937 random(16);
    // A write takes a few milliseconds, most of it flushing to the disk: the kills fall anywhere
    // in one, in the child's start, or between writes.
    std::uniform_int_distribution<int> delayMicros(0, 12000);
    std::set<int> reported;
    const int rounds = Rounds();
    int killedWhileWriting = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            UnlockUntilKilled(prefs, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        // Most rounds first wait for a stored unlock or two, so the unlocks keep coming.
        int j = 0;
        for (int w = 0; w < round % 3; ++w) {
            ASSERT_EQ(read(pipeEnds[0], &j, sizeof j), static_cast<ssize_t>(sizeof j));
            reported.insert(j);
        }
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (ssize_t n; (n = read(pipeEnds[0], &j, sizeof j)) == static_cast<ssize_t>(sizeof j);)
            reported.insert(j);
        close(pipeEnds[0]);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++killedWhileWriting;
                break;
            }

        Platform::LogCapture log;
        AppRun after(prefs);
        ASSERT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        const std::set<int> unlocked = Unlocked(*after.state);
        for (int r : reported)
            ASSERT_TRUE(unlocked.count(r)) << "unlock " << r << " was reported stored and is gone";
        for (const auto& entry : fs::directory_iterator(folder))
            ASSERT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
    }
    EXPECT_GT(reported.size(), static_cast<size_t>(rounds)) << "the unlocks kept coming";
    std::printf(
        "%d kills survived (%d in the middle of a write), %zu unlocks reported stored, none lost\n",
        rounds, killedWhileWriting, reported.size());
    fs::remove_all(folder);
}

}  // namespace
