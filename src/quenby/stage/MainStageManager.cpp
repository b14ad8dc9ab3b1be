/*
 * Runs a treatment stage from placing the patient to leaving for another scene. Reported
 * operations add up to the current phase's target, which starts the badge routine; GoToNextPhase
 * then closes the badges popup, raises the phase and schedules PrepareNextPhase, which sets up
 * that phase's popup, injuries or patient animation. Timed sequences run as routines and read
 * their references again after a wait. OnCreated fills the controller and panel references that
 * the later methods use. The _leaving flag, shared by both exits, keeps popups from opening and a
 * second exit from starting.
 */
#include "quenby/stage/MainStageManager.h"

#include <algorithm>
#include <variant>

#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"
#include "stage/ItemDrag.h"
#include "stage/LoadingOverlay.h"
#include "state/GameManager.h"

namespace Quenby::MainStage {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::AnimationController;
using Platform::ChildOf;
using Platform::PanelGroup;
using Platform::Routine;
using Platform::SceneObject;
using Platform::WaitSeconds;

// The parameter names are turned into ids once and shared by all instances, instead of being
// looked up at each use.
const int MainStageManager::IsOpen = AnimationController::NameToId("IsOpen");
const int MainStageManager::Counter = AnimationController::NameToId("Counter");

namespace {

// Gives null when the child or its controller is missing. PlayFromStart accepts null, so callers
// can join the two without a test.
AnimationController* ControllerOfFirstChild(const SceneObject* parent) {
    SceneObject* child = ChildOf(parent, 0);
    return child ? child->GetComponent<AnimationController>() : nullptr;
}

AnimationController* ControllerOf(const SceneObject* object) {
    return object ? object->GetComponent<AnimationController>() : nullptr;
}

// Every animation state of the stage starts from its beginning on the base layer.
void PlayFromStart(AnimationController* animator, std::string_view state) {
    if (animator)
        animator->Play(state, 0, 0);
}

// Objects the opening reaches by name.
constexpr std::string_view ZoomButtonName = "CharacterZoomButton";
constexpr std::string_view ItemsCoverName = "ItemsCoverImage";
constexpr std::string_view EyesInjuriesName = "EyesInjuries";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void MainStageManager::OnCreated() {
    ClaimSceneController(*this);
    // Layout problems are only logged and creation goes on; the methods below test their
    // references and leave out what is missing.
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("MainStageManager on \"" + Object().Path() + "\": " + p);
    TakeControllers();
    PlacePatient();
}

// The patient's controller is not taken here: it belongs to the clone that PlacePatient makes
// afterwards.
void MainStageManager::TakeControllers() {
    _itemsHolderAnimator = ControllerOf(itemsHolder.Get());
    _clockTimerAnimator = ControllerOfFirstChild(clockTimer.Get());
    _badgesPopupPanel = badgesPopup ? badgesPopup->GetComponent<PanelGroup>() : nullptr;
    _injuriesManager = GetWorld().FindFirst<InjuriesManager>(true);
    _settingsButtonHolderAnimator = ControllerOfFirstChild(settingsButtonHolder.Get());
}

void MainStageManager::PlacePatient() {
    Quenby::GameManager* state = Quenby::GameManager::Instance.Get();
    // The state service may come later in the scene than the stage and not have published
    // itself yet.
    if (!state)
        state = GetWorld().FindFirst<Quenby::GameManager>();
    int index = state ? state->selectedPatientIndex : 0;
    if (!state)
        Platform::Log::Warning("MainStageManager: no GameManager, placing patient 0");
    // The order of the tests matters: the entry is read only once the index is known to be in
    // range. With three characters, 0 to 2 pass and 3 stops at the second test; an empty list
    // refuses even 0.
    if (index < 0 || static_cast<size_t>(index) >= characters.size() || !characters[index]) {
        Platform::Log::Error("MainStageManager: patient " + std::to_string(index) +
                             " has no template (there are " + std::to_string(characters.size()) +
                             "); no patient is placed");
        return;
    }
    SceneObject* holder = characterHolder.Get();
    if (!holder)
        return;
    const SceneObject& original = *characters[index];
    SceneObject& patient = GetWorld().Clone(original, holder);
    // Placed at the world origin with the template's rotation, then put under the holder.
    patient.SetLocalRotation(original.Rotation() - holder->Rotation());
    // The scale is copied as a local value, so unlike the rotation it is not corrected for the
    // holder.
    patient.SetLocalScale(original.LocalScale());
    // Only x and y come from the template; depth is set to 0. An anchored position of (120, -40)
    // becomes (120, -40, 0).
    Platform::Vec2 anchored = original.AnchoredPosition();
    patient.SetLocalPosition({anchored.x, anchored.y, 0});
    // Taken from the clone, not the template, so that later animations play on the patient in the
    // scene. When no patient is placed it stays empty and those animations are skipped.
    _characterAnimator = ControllerOfFirstChild(&patient);
}

void MainStageManager::BeforeFirstFrame() {
    Platform::Button* button =
        audioButton ? audioButton->GetComponent<Platform::Button>() : nullptr;
    if (!button)
        return;
    // The listener holds a reference instead of a bare pointer, so a click after the stage is gone
    // does nothing.
    Platform::Ref<MainStageManager> self = this;
    button->onClick.AddListener([self] {
        if (MainStageManager* stage = self.Get())
            stage->ToggleAudio();
    });
}

// The key advances the phase directly, whether or not the phase's operations are done.
void MainStageManager::EachFrame() {
    if (GetWorld().GetInput().KeyDownThisFrame("n"))
        GoToNextPhase();
}

// ---------------------------------------------------------------------------------------------
// Phases and operations

void MainStageManager::NewOperationFinished() {
    // Only phases 0 to 6 have a target; a report after the last phase is not counted.
    if (_currentPhase < 0 ||
        static_cast<size_t>(_currentPhase) >= _operationsToDonePerPhase.size()) {
        Platform::Log::Warning("MainStageManager: an operation reported in phase " +
                               std::to_string(_currentPhase) + " is ignored");
        return;
    }
    // With a target of 3, the first two reports end at the test below; the third resets the count
    // and starts the badge routine.
    ++_operationsInPhaseFinished;
    if (!AreAllOperationsDoneInPhase())
        return;
    // Reset as soon as the target is reached, so that the next phase counts from 0.
    _operationsInPhaseFinished = 0;
    StartRoutine(BadgeRoutine());
}

// The range test protects the index below. Equality is enough, because the count rises by one at a
// time and goes back to 0 at the target.
bool MainStageManager::AreAllOperationsDoneInPhase() const {
    if (_currentPhase < 0 || static_cast<size_t>(_currentPhase) >= _operationsToDonePerPhase.size())
        return false;
    return _operationsInPhaseFinished == _operationsToDonePerPhase[_currentPhase];
}

Routine MainStageManager::BadgeRoutine() {
    // Never under another popup: the badge waits until the open one has closed (a mini-game
    // that counted its operation while showing, a tool's popup opened as the phase ended).
    while (_popups.Current())
        co_await Platform::NextFrame{};
    // OpenPopup does nothing once the stage is leaving, but this routine still runs on to its end.
    if (PanelGroup* panel = _badgesPopupPanel.Get())
        OpenPopup(panel);
    co_await WaitSeconds{BadgeAwardDelay};
    // The phase is read now: a player who continued meanwhile gets the next phase's badge.
    SceneObject* badges = ChildOf(ChildOf(badgesPopup.Get(), 0), 0);
    // Badge i belongs to phase i. The lower bound of 0 matters because a negative phase would turn
    // into a huge index in the cast.
    SceneObject* badge = ChildOf(badges, static_cast<size_t>(std::max(_currentPhase, 0)));
    if (badge) {
        // The badge is awarded by enabling its controller; no state is played by name.
        if (auto* award = badge->GetComponent<AnimationController>())
            award->SetEnabled(true);
    } else if (badges) {
        // Reached only when the badge container exists but has no child for this phase; a missing
        // container is reported by CheckLayout.
        Platform::Log::Warning("MainStageManager: no badge for phase " +
                               std::to_string(_currentPhase));
    }
    // Counts from the end of the wait above, so the sound comes after both delays together, and it
    // plays even when no badge was found.
    co_await WaitSeconds{BadgeSoundDelay};
    AudioManager::PlayEffect("BadgeEarned");
}

void MainStageManager::GoToNextPhase() {
    // Continue closes the badges popup, and no other.
    if (PanelGroup* badges = _badgesPopupPanel.Get())
        ClosePopup(badges);
    // The phase changes at once, while its preparation follows after a delay. Operations reported
    // in between already count towards the new phase.
    ++_currentPhase;
    if (AnimationController* phases = phasesAnimator.Get())
        phases->SetInteger(Counter, _currentPhase);
    HideAllCheckmarks();
    Schedule("PrepareNextPhase", PrepareNextPhaseDelay, [this] { PrepareNextPhase(); });
}

void MainStageManager::HideAllCheckmarks() {
    SceneObject* marks = itemDoneMarks.Get();
    if (!marks)
        return;
    // Only the marks are hidden; their parent stays active, so that a single mark can be shown
    // again.
    for (size_t i = 0; i < marks->ChildCount(); ++i)
        marks->Child(i)->SetActive(false);
}

// Works on the phase just entered: leaving phase 0 leads to case 1. The phase is read when this
// runs, not when it was scheduled.
void MainStageManager::PrepareNextPhase() {
    AnimationController* patient = _characterAnimator.Get();
    InjuriesManager* injuries = _injuriesManager.Get();
    switch (_currentPhase) {
        case 1:
            if (injuries)
                injuries->ActivateSecondInjuryGroup();
            PlayFromStart(_characterAnimator.Get(), "CharacterEZoom2");
            break;
        // The patient plays the reverse state of the zoom begun in phase 1 while the second group
        // gives way to the third.
        case 3:
            if (injuries)
                injuries->ActivateThirdInjuryGroup();
            PlayFromStart(_characterAnimator.Get(), "CharacterEZoom2Reverse");
            break;
        // Without a PanelGroup on the mini-game no popup opens, but the phase still counts as
        // entered.
        case 4:
            if (PanelGroup* quiz = PopupOf(colorTestMiniGame))
                OpenPopup(quiz);
            break;
        case 5:
            // The patient holds still while the player works.
            if (patient)
                patient->SetEnabled(false);
            break;
        case 6:
            if (PanelGroup* quiz = PopupOf(colorNumbersMiniGame))
                OpenPopup(quiz);
            // Undoes the switch-off of phase 5, and has to come before the idle state is played
            // below.
            if (patient)
                patient->SetEnabled(true);
            PlayFromStart(_characterAnimator.Get(), "CharacterENormalIdle");
            // Two controllers take part: the patient's own goes idle, while the holder's plays the
            // zoom in reverse.
            PlayFromStart(ControllerOf(characterHolder.Get()), "CharacterZoomAnimationReverse");
            break;
        // The stage does not leave by itself; it shows the button and waits for GoToNextPatient to
        // be called.
        case LastPhase:
            if (nextPatientButton)
                nextPatientButton->SetActive(true);
            break;
        default:
            break;  // phase 2 and anything past the last phase: nothing to prepare
    }
}

void MainStageManager::CharacterZoomIn() {
    StartRoutine(OpeningRoutine());
}

Routine MainStageManager::OpeningRoutine() {
    Platform::World& world = GetWorld();
    // Removed before the first wait, so that the button cannot be pressed again while the opening
    // plays.
    if (SceneObject* button = world.FindByName(ZoomButtonName, true))
        world.Destroy(*button);
    co_await WaitSeconds{OpeningZoomDelay};

    PlayFromStart(ControllerOf(characterHolder.Get()), "CharacterZoomAnimation");
    co_await WaitSeconds{OpeningItemsDelay};

    if (handClickHolder)
        world.Destroy(*handClickHolder);
    // The tray is made active before its ShowItems state is played below.
    if (itemsHolder)
        itemsHolder->SetActive(true);
    PlayFromStart(_characterAnimator.Get(), "CharacterEZoom1");
    PlayFromStart(_itemsHolderAnimator.Get(), "ShowItems");
    co_await WaitSeconds{OpeningShowItemsWait};

    // Adds to the wait above, so the steps below come only after both have passed.
    co_await WaitSeconds{OpeningInjuriesWait};

    if (SceneObject* cover = world.FindByName(ItemsCoverName, true))
        world.Destroy(*cover);
    if (SceneObject* eyes = world.FindByName(EyesInjuriesName, true))
        eyes->SetActive(false);
    // The first group appears without the reveal delay, as there is no earlier group to hide.
    if (InjuriesManager* injuries = _injuriesManager.Get())
        injuries->ActivateFirstInjuryGroup();
}

void MainStageManager::GoToNextPatient() {
    if (_leaving)
        return;  // the stage is already on its way out
    // Set before the advert and the transition, so that a second call during either one returns at
    // the test above.
    _leaving = true;
    if (Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get())
        ads->ShowInterstitial();
    if (Quenby::GameManager* state = Quenby::GameManager::Instance.Get())
        state->playLoadingDepart = true;
    StartRoutine(LoadingTransition(std::string(PatientSelectScene)));
}

// ---------------------------------------------------------------------------------------------
// Popups

void MainStageManager::OpenPopup(PanelGroup* popup) {
    // Under the curtain nothing can be played: a routine begun before (the X-ray's puzzle, a
    // badge) opens nothing once the stage is leaving.
    if (_leaving)
        return;
    // Opens through the slot whose Current() BadgeRoutine polls, which is how an open popup holds
    // a badge back.
    _popups.Open(popup);
}

// Closing is not blocked by _leaving, so an open popup can still be closed while the stage is on
// its way out.
void MainStageManager::ClosePopup(PanelGroup* popup) {
    _popups.Close(popup, successParticleHolder.Get());
}

PanelGroup* MainStageManager::PopupOf(const ObjectRef& object) {
    return object ? object->GetComponent<PanelGroup>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Controls

SceneObject* MainStageManager::ToolContainer() const {
    // The tools are the children of child 1 of the tray's child 0. Locking and the layout check
    // share this path, so it has to change in one place only.
    return ChildOf(ChildOf(itemsHolder.Get(), 0), 1);
}

void MainStageManager::ChangeUserInterfaceInteractionState(bool state) {
    // Comes before the search for the tools, so the settings button follows the state even when
    // there is no tool container.
    if (settingsButtonHolder)
        settingsButtonHolder->SetActive(state);
    SceneObject* tools = ToolContainer();
    if (!tools)
        return;
    for (size_t i = 0; i < tools->ChildCount(); ++i) {
        SceneObject& tool = *tools->Child(i);
        auto* drag = tool.GetComponent<ItemDrag>();
        // Children that cannot be dragged are passed over and keep their state.
        if (!drag)
            continue;
        if (!state) {
            // A tool in the hand when the tray locks is dropped and goes home: its release
            // would come while it can no longer be let go.
            if (drag->Enabled() && drag->isHoldingItem)
                drag->ReleaseHoldingItem();
            drag->SetEnabled(false);
            continue;
        }
        // A finished tool stays out of play.
        auto* healing = tool.GetComponent<Common::MainStage::Item::Base::HealingItem>();
        // A tool without a HealingItem is enabled every time the tray unlocks; one with it only
        // while it is not done.
        drag->SetEnabled(!(healing && healing->ItemDone()));
    }
}

void MainStageManager::PlayClockTimerAnimation() {
    StartRoutine(ClockRoutine());
}

Routine MainStageManager::ClockRoutine() {
    if (settingsButtonHolder)
        settingsButtonHolder->SetActive(false);
    // The tools stay locked from here until the matching call at the end of the routine.
    ChangeUserInterfaceInteractionState(false);
    if (clockTimer)
        clockTimer->SetActive(true);
    PlayFromStart(_clockTimerAnimator.Get(), "SmallClockActive");
    // Runs as a routine of its own, so the sound's delay does not lengthen the lock.
    StartRoutine(ClockSoundRoutine(ClockSoundDelay));
    co_await WaitSeconds{ClockLockSeconds};
    if (clockTimer)
        clockTimer->SetActive(false);
    // Asks each tool again whether it is done instead of restoring the earlier states, so a
    // finished tool is not brought back by the unlock.
    ChangeUserInterfaceInteractionState(true);
}

Routine MainStageManager::ClockSoundRoutine(double delay) {
    co_await WaitSeconds{delay};
    AudioManager::PlayEffect("SmallClockSound");
}

void MainStageManager::OpenSettings() {
    ToggleSettings("OpenSettings");
}
void MainStageManager::CloseSettings() {
    ToggleSettings("CloseSettings");
}

// The test on the base layer's normalized time refuses a press at 0.4, in mid-play, and lets one
// through at 1.2, past the end. Exactly 1 is still refused. Opening and closing share the test, so
// neither can cut the other short.
void MainStageManager::ToggleSettings(std::string_view state) {
    AnimationController* settings = _settingsButtonHolderAnimator.Get();
    if (!settings)
        return;
    // A press while the last open or close still plays is ignored.
    if (settings->CurrentNormalizedTime(0) <= 1)
        return;
    // Played after the tests, so a press that is ignored makes no sound.
    AudioManager::PlayEffect("ButtonClick");
    // Restarting at time 0 also closes the test above again until this state has played through.
    settings->Play(state, 0, 0);
}

// Reached from the listener added in BeforeFirstFrame and from the named operation; without an
// audio service it does nothing.
void MainStageManager::ToggleAudio() {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->ToggleAudio(audioButton.Get());
}

void MainStageManager::GoToHomeMenu() {
    if (_leaving)
        return;  // a second tap asks for no second advert and no second curtain
    _leaving = true;
    // Comes after the guard, so a repeated tap is silent too.
    AudioManager::PlayEffect("ButtonClick");
    if (Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get())
        ads->ShowInterstitial();
    if (Quenby::GameManager* state = Quenby::GameManager::Instance.Get())
        state->playLoadingDepart = true;
    StartRoutine(LoadingTransition(std::string(HomeScene)));
}

// The scene name is taken by value, so the routine does not depend on a string owned by its
// caller.
Routine MainStageManager::LoadingTransition(std::string target) {
    co_await Common::LoadingOverlay::Transition(loadingHolder, std::move(target),
                                                "MainStageManager");
    // Still here once the overlay is done: no scene is on its way (none to load, or no overlay),
    // so the way out is open again. After a load the overlay keeps covering until the scene goes.
    _leaving = false;
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void MainStageManager::VisitFields(Platform::FieldVisitor& v) {
    // Only what is set in the scene is described; the phase, the operation count and the
    // controllers found at creation are run-time state.
    Describe(v, "characters", characters);
    Describe(v, "characterHolder", characterHolder);
    Describe(v, "phasesAnimator", phasesAnimator);
    Describe(v, "colorTestMiniGame", colorTestMiniGame);
    Describe(v, "colorNumbersMiniGame", colorNumbersMiniGame);
    Describe(v, "itemDoneMarks", itemDoneMarks);
    Describe(v, "itemsHolder", itemsHolder);
    Describe(v, "handClickHolder", handClickHolder);
    Describe(v, "settingsButtonHolder", settingsButtonHolder);
    Describe(v, "nextPatientButton", nextPatientButton);
    Describe(v, "clockTimer", clockTimer);
    Describe(v, "loadingHolder", loadingHolder);
    Describe(v, "badgesPopup", badgesPopup);
    Describe(v, "audioButton", audioButton);
    Describe(v, "videoNotAvailablePopup", videoNotAvailablePopup);
    Describe(v, "successParticleHolder", successParticleHolder);
}

void MainStageManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "OpenPopup", [this](const Platform::ActionArgument& argument) {
        OpenPopup(Common::MainStage::PopupSlot::PopupOf(argument));
    });
    // A call without an argument passes null on silently. An argument that leads to no popup is
    // logged first, and then null is passed on as well.
    Platform::Operation(v, "ClosePopup", [this](const Platform::ActionArgument& argument) {
        PanelGroup* popup = Common::MainStage::PopupSlot::PopupOf(argument);
        if (!popup && !std::holds_alternative<std::monostate>(argument))
            Platform::Log::Warning("MainStageManager: ClosePopup was given no popup");
        ClosePopup(popup);
    });
    Platform::Operation(v, "ChangeUserInterfaceInteractionState",
                        [this](bool state) { ChangeUserInterfaceInteractionState(state); });
    Platform::Operation(v, "NewOperationFinished", [this] { NewOperationFinished(); });
    Platform::Operation(v, "GoToNextPhase", [this] { GoToNextPhase(); });
    Platform::Operation(v, "PrepareNextPhase", [this] { PrepareNextPhase(); });
    Platform::Operation(v, "HideAllCheckmarks", [this] { HideAllCheckmarks(); });
    Platform::Operation(v, "CharacterZoomIn", [this] { CharacterZoomIn(); });
    Platform::Operation(v, "GoToNextPatient", [this] { GoToNextPatient(); });
    Platform::Operation(v, "PlayClockTimerAnimation", [this] { PlayClockTimerAnimation(); });
    Platform::Operation(v, "OpenSettings", [this] { OpenSettings(); });
    Platform::Operation(v, "CloseSettings", [this] { CloseSettings(); });
    Platform::Operation(v, "ToggleAudio", [this] { ToggleAudio(); });
    Platform::Operation(v, "GoToHomeMenu", [this] { GoToHomeMenu(); });
}

void MainStageManager::CheckLayout(std::vector<std::string>& problems) const {
    // Returns true for an unset reference, so that the callers below skip the checks that would
    // read through it.
    auto missing = [&](const ObjectRef& ref, const char* name) {
        if (ref)
            return false;
        problems.push_back(std::string(name) + " is not set");
        return true;
    };
    auto needs = [&](bool ok, const std::string& line) {
        if (!ok)
            problems.push_back(line);
    };
    // The parts required of the mini-games, the badges popup and the video popup alike; each
    // missing part gives its own line.
    auto popupLayout = [&](const SceneObject& o, const std::string& name) {
        needs(o.GetComponent<PanelGroup>() != nullptr, name + " has no PanelGroup");
        needs(o.HasRect(), name + " has no UI rectangle");
        needs(o.GetComponent<AnimationController>() != nullptr,
              name + " has no AnimationController (\"IsOpen\")");
    };

    if (characters.empty())
        problems.push_back("characters is empty");
    for (size_t i = 0; i < characters.size(); ++i) {
        const std::string name = "characters[" + std::to_string(i) + "]";
        // An unset template is reported by its index and not looked into. PlacePatient refuses
        // such an entry if it is the one selected.
        if (!characters[i])
            problems.push_back(name + " is not set");
        else
            needs(ControllerOfFirstChild(characters[i].Get()) != nullptr,
                  name + " has no first child with an AnimationController");
    }
    if (!missing(characterHolder, "characterHolder"))
        needs(characterHolder->GetComponent<AnimationController>() != nullptr,
              "characterHolder has no AnimationController");
    // This reference is to a controller and not to a scene object, so it is tested without the
    // helper above.
    if (!phasesAnimator)
        problems.push_back("phasesAnimator is not set");
    if (!missing(colorTestMiniGame, "colorTestMiniGame"))
        popupLayout(*colorTestMiniGame, "colorTestMiniGame");
    if (!missing(colorNumbersMiniGame, "colorNumbersMiniGame"))
        popupLayout(*colorNumbersMiniGame, "colorNumbersMiniGame");
    missing(itemDoneMarks, "itemDoneMarks");
    if (!missing(itemsHolder, "itemsHolder")) {
        needs(itemsHolder->GetComponent<AnimationController>() != nullptr,
              "itemsHolder has no AnimationController (\"ShowItems\")");
        if (SceneObject* tools = ToolContainer()) {
            // Stricter than the locking code, which simply skips a child without ItemDrag.
            for (const auto& tool : tools->Children())
                needs(tool->GetComponent<ItemDrag>() != nullptr,
                      "tool \"" + tool->Name() + "\" has no ItemDrag");
        } else {
            problems.push_back("itemsHolder has no tool container (child 1 of its child 0)");
        }
    }
    missing(handClickHolder, "handClickHolder");
    if (!missing(settingsButtonHolder, "settingsButtonHolder"))
        needs(ControllerOfFirstChild(settingsButtonHolder.Get()) != nullptr,
              "settingsButtonHolder has no first child with an AnimationController");
    missing(nextPatientButton, "nextPatientButton");
    if (!missing(clockTimer, "clockTimer"))
        needs(ControllerOfFirstChild(clockTimer.Get()) != nullptr,
              "clockTimer has no first child with an AnimationController");
    if (!missing(loadingHolder, "loadingHolder")) {
        needs(loadingHolder->GetComponent<PanelGroup>() != nullptr,
              "loadingHolder has no PanelGroup");
        needs(ControllerOfFirstChild(loadingHolder.Get()) != nullptr,
              "loadingHolder has no first child with an AnimationController");
    }
    if (!missing(badgesPopup, "badgesPopup")) {
        popupLayout(*badgesPopup, "badgesPopup");
        // Follows the same path as BadgeRoutine, child 0 of child 0, so what is counted here is
        // what the routine will pick from.
        const SceneObject* badges = ChildOf(ChildOf(badgesPopup.Get(), 0), 0);
        size_t count = badges ? badges->ChildCount() : 0;
        // One badge is needed for each phase with a target, phases 0 to 6, so six badges are
        // reported as too few; extra ones are accepted.
        needs(count >= _operationsToDonePerPhase.size(),
              "badgesPopup holds " + std::to_string(count) + " badges under its first child's " +
                  "first child, " + std::to_string(_operationsToDonePerPhase.size()) +
                  " are needed");
        // Runs over the badges that exist, so an empty popup gives the count problem alone.
        for (size_t i = 0; i < count; ++i)
            needs(badges->Children()[i]->GetComponent<AnimationController>() != nullptr,
                  "badge " + std::to_string(i) + " has no AnimationController");
    }
    if (!missing(audioButton, "audioButton")) {
        needs(audioButton->GetComponent<Platform::Button>() != nullptr,
              "audioButton has no Button");
        // The icon is tested for null before its Image is asked for, so a button without children
        // gives one problem line.
        const SceneObject* icon = ChildOf(audioButton.Get(), 0);
        needs(icon && icon->GetComponent<Platform::Image>() != nullptr,
              "audioButton has no first child with an Image");
    }
    if (!videoNotAvailablePopup)
        problems.push_back("videoNotAvailablePopup is not set");
    else
        popupLayout(videoNotAvailablePopup->Object(), "videoNotAvailablePopup");
    if (!successParticleHolder)
        problems.push_back("successParticleHolder is not set");

    const Platform::World& world = GetWorld();
    // This component and the three named objects are found by searching the scene, not through
    // fields, so a renamed object shows up here and not as an unset reference.
    if (!world.FindFirst<InjuriesManager>(true))
        problems.push_back("the scene has no InjuriesManager");
    for (std::string_view name : {ZoomButtonName, ItemsCoverName, EyesInjuriesName})
        if (!world.FindByName(name, true))
            problems.push_back("the scene has no object named \"" + std::string(name) + "\"");
}

}  // namespace Quenby::MainStage
