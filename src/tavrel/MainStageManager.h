#pragma once
// The Tavrel treatment stage: one large hand and a tray of tools. The treatment has three phases
// between which the player moves freely with a next-phase and a previous-phase button; each move
// plays the tray's page for that phase and, between the first and second phase, turns the hand
// from its front to its back or back again. The stage counts finished operations (the counter
// starts over when a phase's target is reached, and carries over between phases), keeps one
// popup slot, a waiting clock that locks nothing, and the tutorial hint panel that each tool
// fills while it is held.
//
// Tools, the plaster picker and the advert service reach the stage as the world's TreatmentStage
// (or through Instance); scene controls call its operations by name (VisitOperations).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Asset.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Particles.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/PopupSlot.h"
#include "stage/TreatmentStage.h"

namespace Tavrel::MainStage {

class MainStageManager : public Platform::Component,
                         public Platform::SingleInstance<MainStageManager>,
                         public Common::MainStage::TreatmentStage {
    CLINIC_COMPONENT(MainStageManager)
public:
    using ObjectRef = Platform::Ref<Platform::SceneObject>;
    using AnimatorRef = Platform::Ref<Platform::AnimationController>;
    using PanelRef = Platform::Ref<Platform::PanelGroup>;
    using ButtonRef = Platform::Ref<Platform::Button>;

    // Instance (inherited): the stage created last; none once it is gone.

    // The tool tray; its child 0 carries the phase pages' controller.
    ObjectRef itemsHolder;
    // The top bar: child 1 the next-phase button, child 2 the previous-phase button.
    ObjectRef topMenu;
    // The tutorial hint panel: child 0/0/0 the hint picture, child 0/1/0 the check icon.
    ObjectRef tutorialHolder;
    // The hand: "FrontToBackTurn", "BackToFrontTurn".
    AnimatorRef handAnimator;
    // The small waiting clock, hidden when idle; its child 0 carries "SmallClockActive".
    ObjectRef clockTimer;
    // The celebration, stopped when a popup closes.
    Platform::Ref<Platform::ParticleEffect> successParticleHolder;
    // "No video available", opened by the advert service.
    PanelRef videoNotAvailablePopup;
    // The control that leads to the next patient; it draws attention once the hand is treated.
    // Unset: the object named "NextPatientButton", when the scene has one.
    ObjectRef nextPatientControl;

private:
    // Operations that complete the first and the second phase; the third has no target.
    std::vector<int> _operationsToDonePerPhase{5, 5};
    int _currentPhase = 0;
    int _operationsInPhaseFinished = 0;
    AnimatorRef _clockTimerAnimator;
    ButtonRef _nextPhaseButton;
    ButtonRef _previousPhaseButton;
    // The popup opened last and where it rested before (_currentlyOpenPopup,
    // _initialPopupPosition).
    Common::MainStage::PopupSlot _popups{"Tavrel MainStageManager", IsOpen};
    AnimatorRef _phasesAnimator;
    // Every tool of the tray has done its work, and the child has been shown so.
    bool _handTreated = false;
    static const int IsOpen;

public:
    static constexpr int LastPhase = 2;
    static constexpr double ClockSeconds = 3.9;
    static constexpr double ClockSoundDelay = 0.7;
    // The next-patient control's pulse: period (seconds) and how much it grows.
    static constexpr double AttentionPeriod = 0.8;
    static constexpr float AttentionGrowth = 0.12f;

    // Publishes Instance and takes the controllers and buttons; binds the two buttons.
    void Initialize();

    // --- phases and operations ---
    // Forward one phase (nothing in the last).
    void GoToNextPhase();
    // Back one phase (nothing in the first).
    void GoToPreviousPhase();
    // One operation was finished (a tool completed its work).
    void NewOperationFinished() override;
    // The counter equals the current phase's target (never in a phase without one).
    bool AreAllOperationsDoneInPhase() const;
    // Every tool in the tray (on any page) has no injury left, its chain's included.
    bool IsHandTreated() const;
    bool HandTreatedShown() const { return _handTreated; }

    // --- popups and the clock ---
    void OpenPopup(Platform::PanelGroup* popup) override;
    // Closes `popup`, or with none the popup opened last (nothing if none is open).
    void ClosePopup(Platform::PanelGroup* popup = nullptr) override;
    // Shows the clock for 3.9 s with its sound after 0.7 s; the interface stays usable.
    void PlayClockTimerAnimation() override;
    // The Tavrel stage locks nothing while a tool animates.
    void ChangeUserInterfaceInteractionState(bool) override {}

    // --- the tutorial hint panel ---
    // Shows the panel with the held tool's picture and its check icon: "CheckIconVisible" when
    // the tool has finished its work, else "CheckIconInvis".
    void ShowTutorialHint(const std::shared_ptr<const Platform::Picture>& tutorialImage,
                          bool toolFinished) override;
    void HideTutorialHint() override;
    // The panel's parts, or nullptr when the scene lacks them.
    Platform::Image* TutorialHintImage() const;
    Platform::AnimationController* TutorialCheckIconAnimator() const;

    int CurrentPhase() const override { return _currentPhase; }
    int OperationsInPhaseFinished() const { return _operationsInPhaseFinished; }
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return _popups.Current(); }
    Common::Game StageGame() const override { return Common::Game::Tavrel; }
    Platform::PanelGroup* VideoNotAvailablePopup() const override {
        return videoNotAvailablePopup.Get();
    }
    Platform::ParticleEffect* SuccessParticles() const override {
        return successParticleHolder.Get();
    }

    void VisitFields(Platform::FieldVisitor& v) override;
    // The public operations by name. "OpenPopup" takes the popup object; "ClosePopup" takes the
    // popup object or nothing.
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Initialize, after one warning for each layout problem.
    void OnCreated() override;

private:
    static void ShowButton(const ButtonRef& button, bool shown);
    Platform::Routine ClockRoutine();
    // The end of the treatment: the celebration particles, "BadgeEarned", and the next-patient
    // control pulsing until the scene ends.
    void CelebrateTreatedHand();
    Platform::Routine DrawAttention(ObjectRef control);
    Platform::Routine PlayClockSound(double delay);
};

}  // namespace Tavrel::MainStage
