#pragma once
// What the advert service asks of the menu scenes, without a menu's header: the patient
// selection's lock pictures, hidden when a rewarded video has unlocked a patient, and the intro's
// black cover, shown behind the start interstitial. The scene's controller implements the
// interface its scene offers; callers ask the world (`Of`) and do nothing when it is not there.

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Common::MainStage {

// A patient selection (either game).
class PatientSelection {
public:
    virtual ~PatientSelection() = default;
    // The active scene's selection, or nullptr.
    static PatientSelection* Of(Platform::World& world) {
        return world.SceneController<PatientSelection>();
    }
    // The lock picture ("LockImage") of patient `patientIndex` for the selected game, or nullptr
    // (a number outside the carousel, a patient without a lock).
    virtual Platform::SceneObject* LockImageOf(int patientIndex) const = 0;
};

// The intro, the app's first scene.
class IntroScreen {
public:
    virtual ~IntroScreen() = default;
    // The active scene's intro, or nullptr.
    static IntroScreen* Of(Platform::World& world) { return world.SceneController<IntroScreen>(); }
    // The full-screen black cover shown while the start interstitial is open, or nullptr.
    virtual Platform::SceneObject* InterstitialBlackBackground() const = 0;
};

}  // namespace Common::MainStage
