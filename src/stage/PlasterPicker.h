#pragma once
// What the advert service asks of the plaster picker: the picker implements it, and callers find
// it with `Of` and do nothing when the scene has none. No game's own header is needed below the
// games.

#include "platform/core/World.h"

namespace Common::MainStage {

// The plaster picker of the active scene (at most one; found by a search for its type).
class PlasterPicker {
public:
    virtual ~PlasterPicker() = default;
    // The first active picker of the scene, or nullptr.
    static PlasterPicker* Of(Platform::World& world) { return world.FindFirst<PlasterPicker>(); }
    // A rewarded video was watched to its end: unlocks the plaster picked last (not applied).
    virtual void UnlockPickedPlaster() = 0;
};

}  // namespace Common::MainStage
