#pragma once
// What tools, mini-games and the advert service ask of the scene they play in, whichever game it
// belongs to. The scene's controller (a treatment stage, a patient selection) implements the
// interface it offers and makes itself known to the world when it is created; callers ask the
// world (`Of`) and do nothing when the scene has no such controller. No game's own header is
// needed below the games.

#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "state/Game.h"

namespace Common::MainStage {

// A scene controller with one popup slot and a notice that no rewarded video is available: both
// treatment stages and both patient selections.
class PopupHost {
public:
    virtual ~PopupHost() = default;

    // The active scene's host, or nullptr.
    static PopupHost* Of(Platform::World& world) { return world.SceneController<PopupHost>(); }

    // Opens `popup` ("PopupArrive"); opening the popup that is already open changes nothing.
    virtual void OpenPopup(Platform::PanelGroup* popup) = 0;
    // Closes `popup`, or with none the popup opened last (nothing when none is open).
    virtual void ClosePopup(Platform::PanelGroup* popup = nullptr) = 0;
    // The popup opened last and not yet closed, or nullptr.
    virtual Platform::PanelGroup* CurrentlyOpenPopup() const = 0;
    // The scene's notice that no video is available, or nullptr when it has none.
    virtual Platform::PanelGroup* VideoNotAvailablePopup() const = 0;
};

// The intro scene's controller: the cover the advert service shows behind the start
// interstitial.
class IntroScene {
public:
    virtual ~IntroScene() = default;
    // The active scene's intro, or nullptr.
    static IntroScene* Of(Platform::World& world) { return world.SceneController<IntroScene>(); }
    // The full-screen black cover ("interstitialBlackBackground"), or nullptr.
    virtual Platform::SceneObject* InterstitialBlackBackground() const = 0;
};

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

// The plaster picker of the active scene (at most one; found by a search for its type).
class PlasterPicker {
public:
    virtual ~PlasterPicker() = default;
    // The first active picker of the scene, or nullptr.
    static PlasterPicker* Of(Platform::World& world) { return world.FindFirst<PlasterPicker>(); }
    // A rewarded video was watched to its end: unlocks the plaster picked last (not applied).
    virtual void UnlockPickedPlaster() = 0;
};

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
