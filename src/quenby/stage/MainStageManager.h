#pragma once
// The Quenby treatment stage. It puts the chosen patient on the stage, opens the treatment with a
// zoom onto the patient and leads the player through seven phases, each needing a fixed number
// of finished operations (a tool done, or a mini-game the stage opened itself). A complete phase
// earns a badge; the player continues to the next phase, and after the seventh the stage offers
// the next patient. It also keeps the stage's popup slot, the settings panel, the audio button,
// the clock that locks the tools for a moment, and the way out behind the loading overlay.
//
// Tools and mini-games reach the stage as the world's TreatmentStage (or through Instance); scene
// controls call its operations by name (VisitOperations).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "quenby/stage/InjuriesManager.h"
#include "stage/PopupSlot.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage {

class MainStageManager : public Platform::Component,
                         public Platform::SingleInstance<MainStageManager>,
                         public Common::MainStage::TreatmentStage {
    CLINIC_COMPONENT(MainStageManager)
public:
    using ObjectRef = Platform::Ref<Platform::SceneObject>;
    using AnimatorRef = Platform::Ref<Platform::AnimationController>;
    using PanelRef = Platform::Ref<Platform::PanelGroup>;

    // Instance (inherited): the stage of the loaded scene; none when there is none.

private:
    // Operations needed to finish phase 0 to phase 6.
    std::vector<int> _operationsToDonePerPhase{4, 4, 1, 1, 1, 1, 1};

public:
    // Patient templates, indexed by patient number.
    std::vector<ObjectRef> characters;
    // Parent of the placed patient ("CharacterZoomAnimation", "CharacterZoomAnimationReverse").
    ObjectRef characterHolder;

private:
    // The placed patient's first child's controller ("CharacterEZoom1", "CharacterEZoom2",
    // "CharacterEZoom2Reverse", "CharacterENormalIdle").
    AnimatorRef _characterAnimator;
    Platform::Ref<InjuriesManager> _injuriesManager;

public:
    // Receives the phase number in its integer parameter "Counter".
    AnimatorRef phasesAnimator;
    ObjectRef colorTestMiniGame;
    ObjectRef colorNumbersMiniGame;
    // Container of the tray's done marks, all hidden at each phase change.
    ObjectRef itemDoneMarks;
    // The tool tray; its tools are the children of its child 0's child 1.
    ObjectRef itemsHolder;

private:
    AnimatorRef _itemsHolderAnimator;

public:
    ObjectRef handClickHolder;
    ObjectRef settingsButtonHolder;

private:
    AnimatorRef _settingsButtonHolderAnimator;

public:
    ObjectRef nextPatientButton;
    ObjectRef clockTimer;
    ObjectRef loadingHolder;

private:
    static const int IsOpen;

public:
    // Holds one badge per phase under its first child's first child, in phase order.
    ObjectRef badgesPopup;

private:
    PanelRef _badgesPopupPanel;

public:
    ObjectRef audioButton;
    PanelRef videoNotAvailablePopup;
    // The celebration the mini-games start when they are completed.
    Platform::Ref<Platform::ParticleEffect> successParticleHolder;

private:
    // The popup opened last and where it rested before (_currentlyOpenPopup,
    // _initialPopupPosition).
    Common::MainStage::PopupSlot _popups{"MainStageManager", IsOpen};
    AnimatorRef _clockTimerAnimator;
    int _currentPhase = 0;
    int _operationsInPhaseFinished = 0;
    // Home or the next patient was chosen: the loading overlay is on its way.
    bool _leaving = false;
    static const int Counter;

public:
    static constexpr int LastPhase = 7;  // the treatment is over; the next patient is offered
    static constexpr double OpeningZoomDelay = 1;
    static constexpr double OpeningItemsDelay = 0.2;
    static constexpr double OpeningShowItemsWait = 0.14;
    static constexpr double OpeningInjuriesWait = 0.3;
    static constexpr double BadgeAwardDelay = 1;
    static constexpr double BadgeSoundDelay = 1;
    static constexpr double PrepareNextPhaseDelay = 0.5;
    static constexpr double ClockLockSeconds = 3.9;
    static constexpr double ClockSoundDelay = 0.7;
    static constexpr double LoadingArrivalSeconds = 2;
    static constexpr std::string_view HomeScene = "Scenes/Quenby/MainMenu";
    static constexpr std::string_view PatientSelectScene = "Scenes/Quenby/PatientSelect";

    // --- phases and operations ---
    // One operation of the current phase is done (tools, the two quiz popups).
    void NewOperationFinished() override;
    bool AreAllOperationsDoneInPhase() const;
    // Continue after a badge (and the "n" key): close the popup, advance, prepare 0.5 s later.
    void GoToNextPhase();
    // What entering the phase current at this moment does.
    void PrepareNextPhase();
    void HideAllCheckmarks();
    // The opening: zoom onto the patient, show the tray and the first injuries.
    void CharacterZoomIn();
    // Leaves for the patient selection behind the loading overlay (once: a second call while
    // leaving does nothing, nor does GoToHomeMenu).
    void GoToNextPatient();

    // --- popups, controls, transitions ---
    // Opens `popup` over any other (nothing while the stage is leaving).
    void OpenPopup(Platform::PanelGroup* popup) override;
    // Closes `popup`, or with none the popup opened last (nothing if none is open).
    void ClosePopup(Platform::PanelGroup* popup = nullptr) override;
    // Shows or hides the settings and enables or disables the drag of every tool in the tray.
    // Locking drops a tool that is being held (it glides home); unlocking leaves a finished
    // tool out of play.
    void ChangeUserInterfaceInteractionState(bool state) override;
    void PlayClockTimerAnimation() override;
    void OpenSettings();
    void CloseSettings();
    void ToggleAudio();
    void GoToHomeMenu();

    int CurrentPhase() const override { return _currentPhase; }
    int OperationsInPhaseFinished() const { return _operationsInPhaseFinished; }
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return _popups.Current(); }
    Common::Game StageGame() const override { return Common::Game::Quenby; }
    Platform::PanelGroup* VideoNotAvailablePopup() const override {
        return videoNotAvailablePopup.Get();
    }
    Platform::ParticleEffect* SuccessParticles() const override {
        return successParticleHolder.Get();
    }

    void VisitFields(Platform::FieldVisitor& v) override;
    // The public operations by name. "OpenPopup" takes the popup object; "ClosePopup" takes the
    // popup object or nothing; "ChangeUserInterfaceInteractionState" takes a bool.
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void OnCreated() override;
    // Attaches the audio toggle to the audio button.
    void BeforeFirstFrame() override;
    // The "n" key advances one phase.
    void EachFrame() override;

private:
    void TakeControllers();
    void PlacePatient();
    void ToggleSettings(std::string_view state);
    static Platform::PanelGroup* PopupOf(const ObjectRef& object);
    Platform::SceneObject* ToolContainer() const;

    Platform::Routine OpeningRoutine();
    Platform::Routine BadgeRoutine();
    Platform::Routine ClockRoutine();
    Platform::Routine ClockSoundRoutine(double delay);
    Platform::Routine LoadingTransition(std::string target);
};

}  // namespace Quenby::MainStage
