// A child's unlocks survive a restart: one process unlocks through the state service into the
// real preference file and ends without shutting down, and a new process started afterwards
// reads them back through a new state service.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppRun.h"
#include "TestWorld.h"
#include "platform/core/FilePreferenceStore.h"
#include "state/GameManager.h"

using Common::Game;
using Quenby::GameManager;
namespace fs = std::filesystem;

namespace {

using Testing::AppRun;

std::string Joined(const std::vector<int>& list) {
    std::string out;
    for (int i : list)
        out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
}

// The first process: unlocks in both games, then ends at once, the way an app is killed.
[[noreturn]] void UnlockAndVanish(const std::string& prefs) {
    AppRun run(prefs);
    GameManager& state = *run.state;
    state.SetSelectedGameToPlay(Game::Quenby);
    state.selectedPatientIndex = 3;
    state.NewCharacterUnlocked();
    state.selectedPatientIndex = 2;
    state.NewCharacterUnlocked();
    state.NewPlasterUnlocked(4);
    state.SetSelectedGameToPlay(Game::Tavrel);
    state.selectedPatientIndex = 5;
    state.NewCharacterUnlocked();
    state.NewPlasterUnlocked(1);
    state.NewPlasterUnlocked(0);
    _exit(0);
}

// The second process: what a new state service finds, one line per game, to `out`.
[[noreturn]] void ReadBack(const std::string& prefs, int out) {
    AppRun run(prefs);
    std::string lists;
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        run.state->SetSelectedGameToPlay(game);
        lists += Joined(*run.state->unlockedPatientIndexes) + " | " +
                 Joined(*run.state->unlockedPlasterIndexes) + "\n";
    }
    const bool written =
        write(out, lists.data(), lists.size()) == static_cast<ssize_t>(lists.size());
    _exit(written ? 0 : 1);
}

// Starts `body` in a process of its own and waits for it; its exit status, or -1.
template <class F>
int InProcess(F body) {
    pid_t child = fork();
    if (child == 0)
        body();
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(GameManagerRestartTest, UnlocksOfBothGamesAreReadBackByANewProcessFromTheFile) {
    std::string pattern = (fs::temp_directory_path() / "clinic-restart-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string prefs = (folder / "prefs.txt").string();

    ASSERT_EQ(InProcess([&] { UnlockAndVanish(prefs); }), 0);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int status = InProcess([&] {
        close(pipeEnds[0]);
        ReadBack(prefs, pipeEnds[1]);
    });
    close(pipeEnds[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(seen, "3,2 | 4\n5 | 1,0\n") << "Quenby's lists, then Tavrel's, in unlock order";

    // The file holds each game's whole lists as Base64 of the kind byte 1 and little-endian
    // 32-bit numbers, and nothing else.
    Platform::FilePreferenceStore file(prefs);
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{std::string(GameManager::QuenbyCharacterKey),
                                                     std::string(GameManager::QuenbyPlasterKey),
                                                     std::string(GameManager::TavrelCharacterKey),
                                                     std::string(GameManager::TavrelPlasterKey)}));
    EXPECT_EQ(file.GetString(GameManager::QuenbyCharacterKey), "AQMAAAACAAAA");  // 3, 2
    EXPECT_EQ(file.GetString(GameManager::QuenbyPlasterKey), "AQQAAAA=");        // 4
    EXPECT_EQ(file.GetString(GameManager::TavrelCharacterKey), "AQUAAAA=");      // 5
    EXPECT_EQ(file.GetString(GameManager::TavrelPlasterKey), "AQEAAAAAAAAA");    // 1, 0
    fs::remove_all(folder);
}

}  // namespace
