#pragma once
// What tools and mini-games ask of the treatment stage they play on, whichever game it belongs
// to. The stage implements it and makes itself known to the world when it is created; callers
// ask the world (`Of`) and do nothing when the scene has no stage. No game's own header is
// needed below the games.

#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "stage/PopupHost.h"
#include "state/Game.h"

namespace Common::MainStage {

// A treatment stage, of either game: what its tools and mini-games report and ask for.
class TreatmentStage : public PopupHost {
public:
    // The active scene's stage, or nullptr.
    static TreatmentStage* Of(Platform::World& world) {
        return world.SceneController<TreatmentStage>();
    }

    // The game this stage belongs to.
    virtual Common::Game StageGame() const = 0;
    // One operation of the current phase is done: a tool finished, a mini-game completed.
    virtual void NewOperationFinished() = 0;
    // The phase being played (0 first).
    virtual int CurrentPhase() const = 0;
    // The celebration a completed mini-game starts ("successParticleHolder"), or nullptr.
    virtual Platform::ParticleEffect* SuccessParticles() const = 0;
    // Locks (false) or unlocks (true) the tray and the settings control while a tool plays an
    // animation; a stage that has no lock ignores it.
    virtual void ChangeUserInterfaceInteractionState(bool state) = 0;
    // The clock that shows the child to wait for a moment (3.9 s).
    virtual void PlayClockTimerAnimation() = 0;
    // The hint panel of the tool being held: its picture, and whether the tool has finished its
    // work. A stage without a hint panel ignores both.
    virtual void ShowTutorialHint(const std::shared_ptr<const Platform::Picture>& tutorialImage,
                                  bool toolFinished) {
        (void)tutorialImage;
        (void)toolFinished;
    }
    virtual void HideTutorialHint() {}
};

}  // namespace Common::MainStage
