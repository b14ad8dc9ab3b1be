// A full or read-only disk never costs an unlock: a write that fails is logged, the game goes on,
// the unlock holds for this run and reaches the file with the next write that succeeds, and the
// old file is never damaged. Each case runs in a child process of its own (a file size limit and a
// dropped root are for the whole process).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.h"
#include "TestWorld.h"
#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"

using Common::Game;
using Quenby::GameManager;
namespace fs = std::filesystem;

namespace {

using Testing::AppRun;

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A way for writes to fail, and to stop failing.
struct Fault {
    const char* name;
    std::function<void(const fs::path& folder, const std::string& prefs)> begin;
    std::function<void(const fs::path& folder)> end;
};

const Fault kFaults[] = {
    {"read-only folder",
     [](const fs::path& folder, const std::string& prefs) {
         // Root writes anywhere: the child gives up root first, keeping the folder its own.
         if (getuid() == 0 &&
             (chown(folder.c_str(), 65534, 65534) != 0 || chown(prefs.c_str(), 65534, 65534) != 0 ||
              setgid(65534) != 0 || setuid(65534) != 0))
             _exit(3);
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
     },
     [](const fs::path& folder) { fs::permissions(folder, fs::perms::all); }},
    {"full disk (file size limit)",
     [](const fs::path&, const std::string& prefs) {
         // The new file is a little longer than the old one: its write fails part-way.
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{static_cast<rlim_t>(fs::file_size(prefs)), RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
     },
     [](const fs::path&) {
         rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
     }},
};

// The child's part; a broken promise is a message on stderr and exit status 1.
[[noreturn]] void UnlockThroughFault(const Fault& fault, const fs::path& folder,
                                     const std::string& prefs) {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        _exit(1);
    };
    const std::string before = Bytes(prefs);
    auto run = std::make_unique<AppRun>(prefs);
    GameManager& state = *run->state;
    state.SetSelectedGameToPlay(Game::Quenby);

    fault.begin(folder, prefs);
    Platform::LogCapture log;
    state.selectedPatientIndex = 2;
    state.NewCharacterUnlocked();
    state.SetSelectedGameToPlay(Game::Tavrel);
    state.NewPlasterUnlocked(5);
    run->t.Frames(30);  // the game goes on
    if (log.Lines().empty() || log.Lines()[0].level != Platform::LogLevel::Error)
        fail("a failed write is not logged as an error");
    state.SetSelectedGameToPlay(Game::Quenby);
    if (!Has(*state.unlockedPatientIndexes, 2))
        fail("the unlock does not hold for this run");
    if (Bytes(prefs) != before)
        fail("the old file changed");
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            fail("a part-written file is left behind");

    fault.end(folder);
    // A later unlock of another list is the next write that succeeds.
    state.NewPlasterUnlocked(7);
    run.reset();  // the app ends; a new one reads the file
    AppRun after(prefs);
    after.state->SetSelectedGameToPlay(Game::Quenby);
    if (*after.state->unlockedPatientIndexes != std::vector<int>{1, 2})
        fail("the patient unlocked while writes failed is not in the file");
    if (*after.state->unlockedPlasterIndexes != std::vector<int>{7})
        fail("the plaster unlocked after it is not in the file");
    after.state->SetSelectedGameToPlay(Game::Tavrel);
    if (*after.state->unlockedPlasterIndexes != std::vector<int>{5})
        fail("Tavrel's plaster unlocked while writes failed is not in the file");
    _exit(0);
}

TEST(GameManagerDiskFaultTest, AFailedWriteIsLoggedTheUnlockHoldsAndReachesTheNextGoodWrite) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        std::string pattern = (fs::temp_directory_path() / "clinic-disk-XXXXXX").string();
        const fs::path folder = mkdtemp(pattern.data());
        fs::permissions(folder, fs::perms::all);
        const std::string prefs = (folder / "prefs.txt").string();
        {
            AppRun first(prefs);
            first.state->SetSelectedGameToPlay(Game::Quenby);
            first.state->selectedPatientIndex = 1;
            first.state->NewCharacterUnlocked();
        }

        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            UnlockThroughFault(fault, folder, prefs);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "see the child's message above";
        fs::remove_all(folder);
    }
}

}  // namespace
