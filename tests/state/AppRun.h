#pragma once
// The state service on a real preference file, started as the program starts it: the file store
// with the game's merge rules, then the service, which reads the file before its first frame.
// The reliability tests (a full disk, kills, restarts, two copies) each run it in processes of
// their own.

#include <memory>
#include <string>

#include "TestWorld.h"
#include "platform/core/FilePreferenceStore.h"
#include "state/GameManager.h"

namespace Testing {

struct AppRun {
    TestWorld t;
    Quenby::GameManager* state = nullptr;
    explicit AppRun(const std::string& prefs) {
        t.world.SetPrefs(std::make_unique<Platform::FilePreferenceStore>(
            prefs, Quenby::GameManager::PreferenceRules()));
        state = &t.Make("State").AddComponent<Quenby::GameManager>();
        t.Frames(1);
    }
};

}  // namespace Testing
