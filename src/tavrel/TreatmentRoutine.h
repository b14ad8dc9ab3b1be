#pragma once
// Where a Tavrel tool runs the routine that finishes a treatment (a dressing setting, a thorn
// being pulled, the count after the last heal). The tray's pages deactivate the tools of the
// pages not shown, which would stop a routine of the tool itself and lose the treatment: so the
// routine runs on the stage, which stays active, and stops only with the scene or when the tool
// is destroyed.

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Tavrel::Items {

class TreatmentRoutine {
public:
    // Starts `routine`, which works on `tool`, on the scene's treatment stage; on the tool itself
    // when the scene has no stage (or the stage is not a component).
    static Platform::RoutineHandle Start(Platform::Component& tool, Platform::Routine routine);
    // Shows `holder` and plays its particle effect, when the injury it belongs to is on screen:
    // a treatment that ends while its side of the hand is turned away shows none.
    static void PlayParticles(Platform::SceneObject* holder);
};

}  // namespace Tavrel::Items
