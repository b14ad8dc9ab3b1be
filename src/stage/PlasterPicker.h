#pragma once
// What the advert service asks of the scene's plaster picker, whichever game: after a rewarded
// view of type Plaster, unlock the plaster picked last. Found with
// `world.FindFirst<PlasterPicker>(true)`; no game's header is needed.

namespace Common::MainStage {

class PlasterPicker {
public:
    virtual ~PlasterPicker() = default;
    // The picked plaster loses its lock and the unlock is stored; nothing without a pick.
    virtual void UnlockPickedPlaster() = 0;
};

}  // namespace Common::MainStage
