/*
 * Runs the treatment stage: phase moves, the count of finished operations, popups, the waiting
 * clock and the hint panel. OnCreated reports layout problems and then calls Initialize, which
 * caches the controllers and buttons the later calls rely on. Tools report through
 * NewOperationFinished, which advances the counter and, when no tool in the tray has an injury
 * left, starts the celebration once. Timed effects run as routines beside the rest and block
 * nothing. Scene references may be unset, so they are tested before use and a missing part drops
 * only its own effect.
 */
#include "tavrel/MainStageManager.h"

#include <cmath>
#include <variant>

#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"

namespace Tavrel::MainStage {

using Platform::AnimationController;
using Platform::ChildOf;
using Platform::PanelGroup;
using Platform::Routine;
using Platform::SceneObject;

constexpr double kPi = 3.14159265358979323846;

// The name is turned into an id once for the class; each stage hands the id to its popup slot when
// it is constructed.
const int MainStageManager::IsOpen = AnimationController::NameToId("IsOpen");

namespace {

// Accepts null, so a reference that is unset or a child that was not found can be passed straight
// in and comes out as null.
template <class T>
T* ComponentOf(const SceneObject* object) {
    return object ? object->GetComponent<T>() : nullptr;
}

// The stage's states start from their beginning on the base layer.
void PlayFromStart(AnimationController* animator, std::string_view state) {
    // Restarts the state even when it is already playing, unlike PlayUnlessPlaying below.
    if (animator)
        animator->Play(state, 0, 0);
}

// A state already playing goes on.
void PlayUnlessPlaying(AnimationController* animator, std::string_view state) {
    if (animator && !animator->IsInState(state, 0))
        animator->Play(state, 0, 0);
}

// The hint panel's picture (child 0/0/0) and check icon (child 0/1/0).
SceneObject* HintPicture(const SceneObject* panel) {
    return ChildOf(ChildOf(ChildOf(panel, 0), 0), 0);
}
SceneObject* HintCheckIcon(const SceneObject* panel) {
    return ChildOf(ChildOf(ChildOf(panel, 0), 1), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void MainStageManager::OnCreated() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    // Problems are only logged; the stage is initialized regardless and works with the parts it
    // has.
    for (const std::string& p : problems)
        Platform::Log::Warning("Tavrel MainStageManager on \"" + Object().Path() + "\": " + p);
    Initialize();
}

void MainStageManager::Initialize() {
    ClaimSceneController(*this);
    _clockTimerAnimator = ComponentOf<AnimationController>(ChildOf(clockTimer.Get(), 0));
    _nextPhaseButton = ComponentOf<Platform::Button>(ChildOf(topMenu.Get(), 1));
    _previousPhaseButton = ComponentOf<Platform::Button>(ChildOf(topMenu.Get(), 2));
    // The listeners hold a Ref instead of a bare this, so a click that arrives after the stage is
    // gone finds null and does nothing.
    Platform::Ref<MainStageManager> self = this;
    if (Platform::Button* next = _nextPhaseButton.Get())
        next->onClick.AddListener([self] {
            if (MainStageManager* stage = self.Get())
                stage->GoToNextPhase();
        });
    if (Platform::Button* previous = _previousPhaseButton.Get())
        previous->onClick.AddListener([self] {
            if (MainStageManager* stage = self.Get())
                stage->GoToPreviousPhase();
        });
    _phasesAnimator = ComponentOf<AnimationController>(ChildOf(itemsHolder.Get(), 0));
}

// ---------------------------------------------------------------------------------------------
// Phases and operations

void MainStageManager::GoToNextPhase() {
    // The button is hidden in the last phase; a call by name changes nothing there either.
    if (_currentPhase >= LastPhase)
        return;
    // The branches test the phase being left, which is why _currentPhase changes only after them.
    // From 0 the move turns the hand and reveals the way back; from 1 it changes the page alone
    // and hides the next button, as phase 2 is the last.
    if (_currentPhase == 0) {
        ShowButton(_previousPhaseButton, true);
        PlayFromStart(_phasesAnimator.Get(), "Phase1To2");
        PlayFromStart(handAnimator.Get(), "FrontToBackTurn");
    } else if (_currentPhase == 1) {
        PlayFromStart(_phasesAnimator.Get(), "Phase2To3");
        ShowButton(_nextPhaseButton, false);
    }
    ++_currentPhase;
}

void MainStageManager::GoToPreviousPhase() {
    if (_currentPhase <= 0)
        return;
    // Mirrors GoToNextPhase: leaving phase 1 turns the hand to its front and hides the previous
    // button, and leaving phase 2 brings the next button back. Each button is thus shown exactly
    // when a move in its direction exists, provided the scene starts with the previous button
    // hidden.
    if (_currentPhase == 1) {
        PlayUnlessPlaying(_phasesAnimator.Get(), "Phase2To1");
        PlayUnlessPlaying(handAnimator.Get(), "BackToFrontTurn");
        ShowButton(_previousPhaseButton, false);
    } else if (_currentPhase == 2) {
        ShowButton(_nextPhaseButton, true);
        PlayUnlessPlaying(_phasesAnimator.Get(), "Phase3To2");
    }
    --_currentPhase;
}

// Switches the whole object that carries the button, not just its ability to be clicked.
void MainStageManager::ShowButton(const ButtonRef& button, bool shown) {
    if (Platform::Button* b = button.Get())
        b->Object().SetActive(shown);
}

void MainStageManager::NewOperationFinished() {
    // The counter carries over between phases; in the third phase, which has no target, it only
    // grows, since nothing reads it but the reset.
    ++_operationsInPhaseFinished;
    Platform::Log::Info("Tavrel MainStageManager: operation " +
                        std::to_string(_operationsInPhaseFinished) + " in phase " +
                        std::to_string(_currentPhase));
    // With a target of 5, the fifth report brings the counter to 5 and it starts again from 0.
    // Three operations in phase 0 followed by two in phase 1 also reach 5, because changing phase
    // leaves the counter alone.
    if (AreAllOperationsDoneInPhase())
        _operationsInPhaseFinished = 0;
    // The stage says nothing of the end of a treatment, but a child needs to see it.
    if (!_handTreated && IsHandTreated())
        CelebrateTreatedHand();
}

// Asks the tools themselves and ignores the operation counter, so the answer does not depend on
// the current phase or on how often the counter was reset.
bool MainStageManager::IsHandTreated() const {
    SceneObject* tray = itemsHolder.Get();
    if (!tray)
        return false;
    // Without this flag a tray holding no tools would count as treated, since allDone starts true
    // and nothing would clear it.
    bool anyTool = false;
    bool allDone = true;
    tray->ForEachInSubtree([&](SceneObject& o) {
        // One object may carry several tools, and each of them must be done.
        for (auto* tool : o.GetComponents<Common::MainStage::Item::Base::HealingItem>()) {
            anyTool = true;
            allDone = allDone && tool->AreAllInjuriesHealed();
        }
    });
    return anyTool && allDone;
}

void MainStageManager::CelebrateTreatedHand() {
    // Set first, as NewOperationFinished tests it: later reports must not celebrate again or start
    // a second pulse on the same control.
    _handTreated = true;
    Platform::Log::Info("Tavrel MainStageManager: the hand is treated");
    if (Platform::ParticleEffect* particles = successParticleHolder.Get())
        particles->Play();
    AudioManager::PlayEffect("BadgeEarned");
    // Works on a local copy, so the lookup by name leaves the scene's own field unset.
    ObjectRef control = nextPatientControl;
    if (!control)
        control = GetWorld().FindByName("NextPatientButton");
    if (control)
        StartRoutine(DrawAttention(control));
}

// The reference is taken by value because the routine outlives the call that started it and needs
// its own copy across the waits.
Routine MainStageManager::DrawAttention(ObjectRef control) {
    if (!control)
        co_return;
    control->SetActive(true);
    // Read once before the loop. Taking the scale anew each frame would multiply growth upon
    // growth.
    const Platform::Vec3 rest = control->LocalScale();
    const double start = GetWorld().Time();
    // The reference is resolved again each frame, so the pulse ends by itself when the control is
    // destroyed.
    while (SceneObject* c = control.Get()) {
        const double phase = (GetWorld().Time() - start) / AttentionPeriod;
        // The cosine term runs smoothly from 0 to 2 and back in each period. With a growth of 0.12
        // and a period of 0.8 s, the factor is 1 at 0 s, 1 + 0.12 * 0.5 * 2 = 1.12 at 0.4 s, and 1
        // again at 0.8 s.
        const auto grow =
            static_cast<float>(1 + AttentionGrowth * 0.5 * (1 - std::cos(2 * kPi * phase)));
        // Only width and height pulse; z keeps its resting value.
        c->SetLocalScale({rest.x * grow, rest.y * grow, rest.z});
        co_await Platform::NextFrame{};
    }
}

bool MainStageManager::AreAllOperationsDoneInPhase() const {
    // Guards the index below. The list holds two targets, so phase 2 fails the test 2 < 2 and is
    // never reported as done.
    if (_currentPhase < 0 || static_cast<size_t>(_currentPhase) >= _operationsToDonePerPhase.size())
        return false;
    return _operationsInPhaseFinished == _operationsToDonePerPhase[_currentPhase];
}

// ---------------------------------------------------------------------------------------------
// Popups

void MainStageManager::OpenPopup(PanelGroup* popup) {
    _popups.Open(popup);
}

void MainStageManager::ClosePopup(PanelGroup* popup) {
    // The celebration particles go along because closing a popup also stops them.
    _popups.Close(popup, successParticleHolder.Get());
}

// ---------------------------------------------------------------------------------------------
// The clock

void MainStageManager::PlayClockTimerAnimation() {
    StartRoutine(ClockRoutine());
}

Routine MainStageManager::ClockRoutine() {
    if (clockTimer)
        clockTimer->SetActive(true);
    PlayFromStart(_clockTimerAnimator.Get(), "SmallClockActive");
    // The sound waits in a routine of its own, so its delay does not add to the clock's: the sound
    // comes at 0.7 s and the clock is hidden at 3.9 s, both measured from the start.
    StartRoutine(PlayClockSound(ClockSoundDelay));
    co_await Platform::WaitSeconds{ClockSeconds};
    // An earlier run's end hides the clock of a later run too.
    if (clockTimer)
        clockTimer->SetActive(false);
}

Routine MainStageManager::PlayClockSound(double delay) {
    co_await Platform::WaitSeconds{delay};
    AudioManager::PlayEffect("SmallClockSound");
}

// ---------------------------------------------------------------------------------------------
// The tutorial hint panel

void MainStageManager::ShowTutorialHint(
    const std::shared_ptr<const Platform::Picture>& tutorialImage, bool toolFinished) {
    SceneObject* panel = tutorialHolder.Get();
    if (!panel)
        return;
    // The panel is shared by the tools, so picture and check icon are both set on each showing;
    // otherwise the previous tool's would remain.
    if (Platform::Image* hint = TutorialHintImage())
        hint->picture = tutorialImage;
    panel->SetActive(true);
    PlayFromStart(TutorialCheckIconAnimator(),
                  toolFinished ? "CheckIconVisible" : "CheckIconInvis");
}

void MainStageManager::HideTutorialHint() {
    // Picture and icon state stay as they are, since the next ShowTutorialHint replaces them.
    if (SceneObject* panel = tutorialHolder.Get())
        panel->SetActive(false);
}

Platform::Image* MainStageManager::TutorialHintImage() const {
    return ComponentOf<Platform::Image>(HintPicture(tutorialHolder.Get()));
}

AnimationController* MainStageManager::TutorialCheckIconAnimator() const {
    return ComponentOf<AnimationController>(HintCheckIcon(tutorialHolder.Get()));
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void MainStageManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "itemsHolder", itemsHolder);
    Describe(v, "topMenu", topMenu);
    Describe(v, "tutorialHolder", tutorialHolder);
    Describe(v, "handAnimator", handAnimator);
    Describe(v, "clockTimer", clockTimer);
    Describe(v, "successParticleHolder", successParticleHolder);
    Describe(v, "videoNotAvailablePopup", videoNotAvailablePopup);
    Describe(v, "nextPatientControl", nextPatientControl);
}

void MainStageManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "GoToNextPhase", [this] { GoToNextPhase(); });
    Platform::Operation(v, "GoToPreviousPhase", [this] { GoToPreviousPhase(); });
    Platform::Operation(v, "NewOperationFinished", [this] { NewOperationFinished(); });
    Platform::Operation(v, "OpenPopup", [this](const Platform::ActionArgument& argument) {
        OpenPopup(Common::MainStage::PopupSlot::PopupOf(argument));
    });
    Platform::Operation(v, "ClosePopup", [this](const Platform::ActionArgument& argument) {
        PanelGroup* popup = Common::MainStage::PopupSlot::PopupOf(argument);
        // An empty argument is a valid request to close the popup opened last. An argument that
        // holds something other than a popup is logged, and the call then goes on with null, just
        // like the empty one.
        if (!popup && !std::holds_alternative<std::monostate>(argument))
            Platform::Log::Warning("Tavrel MainStageManager: ClosePopup was given no popup");
        ClosePopup(popup);
    });
    Platform::Operation(v, "PlayClockTimerAnimation", [this] { PlayClockTimerAnimation(); });
    Platform::Operation(v, "HideTutorialHint", [this] { HideTutorialHint(); });
}

void MainStageManager::CheckLayout(std::vector<std::string>& problems) const {
    // Adds its line when the condition fails and carries on, so one pass gathers the problems of
    // the whole layout.
    auto needs = [&](bool ok, const std::string& line) {
        if (!ok)
            problems.push_back(line);
    };
    // Children are examined only when their parent is set, so an unset reference yields one line
    // instead of several. The optional nextPatientControl is not examined, as it has a lookup by
    // name to fall back on.
    if (!itemsHolder)
        problems.push_back("itemsHolder is not set");
    else
        needs(ComponentOf<AnimationController>(ChildOf(itemsHolder.Get(), 0)) != nullptr,
              "itemsHolder has no child 0 with an AnimationController (phase pages)");
    if (!topMenu) {
        problems.push_back("topMenu is not set");
    } else {
        needs(ComponentOf<Platform::Button>(ChildOf(topMenu.Get(), 1)) != nullptr,
              "topMenu has no child 1 with a Button (next phase)");
        needs(ComponentOf<Platform::Button>(ChildOf(topMenu.Get(), 2)) != nullptr,
              "topMenu has no child 2 with a Button (previous phase)");
    }
    if (!tutorialHolder) {
        problems.push_back("tutorialHolder is not set");
    } else {
        // Uses the same accessors as ShowTutorialHint, so the check and the actual use cannot
        // disagree about the child path.
        needs(TutorialHintImage() != nullptr,
              "tutorialHolder has no child 0/0/0 with an Image (hint picture)");
        needs(TutorialCheckIconAnimator() != nullptr,
              "tutorialHolder has no child 0/1/0 with an AnimationController (check icon)");
    }
    if (!handAnimator)
        problems.push_back("handAnimator is not set");
    if (!clockTimer)
        problems.push_back("clockTimer is not set");
    else
        needs(ComponentOf<AnimationController>(ChildOf(clockTimer.Get(), 0)) != nullptr,
              "clockTimer has no child 0 with an AnimationController");
    if (!successParticleHolder)
        problems.push_back("successParticleHolder is not set");
    if (!videoNotAvailablePopup) {
        problems.push_back("videoNotAvailablePopup is not set");
    } else {
        const SceneObject& popup = videoNotAvailablePopup->Object();
        needs(popup.HasRect(), "videoNotAvailablePopup has no UI rectangle");
        needs(popup.GetComponent<AnimationController>() != nullptr,
              "videoNotAvailablePopup has no AnimationController (\"IsOpen\")");
    }
}

}  // namespace Tavrel::MainStage
