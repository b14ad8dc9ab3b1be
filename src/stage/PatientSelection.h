#pragma once
// What the advert service asks of a patient selection, of either game.
// The scene's controller implements the interface and makes itself known to the world when it is
// created; callers ask the world (`Of`) and do nothing when the scene has none. No game's own
// header is needed below the games.

#include "platform/core/Object.h"
#include "stage/PopupHost.h"

namespace Common::MainStage {

// A patient selection, of either game: the patients of its carousel, for a rewarded unlock.
class PatientSelection : public PopupHost {
public:
    // The active scene's patient selection, or nullptr.
    static PatientSelection* Of(Platform::World& world) {
        return world.SceneController<PatientSelection>();
    }
    // The number of patients ("listOfCharacters").
    virtual int PatientCount() const = 0;
    // The lock picture ("LockImage") of patient `patientIndex` for the selected game, or nullptr
    // (a number outside the carousel, a patient without a lock).
    virtual Platform::SceneObject* LockImageOf(int patientIndex) const = 0;
};

}  // namespace Common::MainStage
