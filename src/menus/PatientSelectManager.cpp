/*
 * Runs the patient selection, from the press on a patient to the stage or to the unlock popup.
 * SelectPatient records the choice in the state service, then either starts GoToStage for a free
 * patient or opens the video popup for a locked one. GoToStage hands the scene change to the
 * scene's MainMenuManager, which owns the overlay. The two games arrange their patients
 * differently, and Holder hides that difference from the lock and animation lookups.
 */
#include "menus/PatientSelectManager.h"

#include <algorithm>
#include <variant>

#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "menus/MainMenuManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "state/GameManager.h"

namespace Quenby {

using Platform::AnimationController;
using Platform::PanelGroup;
using Platform::SceneObject;

const int PatientSelectManager::IsOpen = AnimationController::NameToId("IsOpen");

namespace {

GameManager* State(Platform::World& world) {
    // The published instance comes first; the scene search covers the time before the service has
    // published itself.
    if (GameManager* state = GameManager::Instance.Get())
        return state;
    return world.FindFirst<GameManager>();
}

}  // namespace

void PatientSelectManager::OnCreated() {
    ClaimSceneController(*this);
    // Layout problems are only logged, so the selection still runs with an incomplete scene; the
    // methods below therefore test their references before use.
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("PatientSelectManager on \"" + Object().Path() + "\": " + p);
}

void PatientSelectManager::BeforeFirstFrame() {
    // Patients 0 and 1 show no lock in the scene; the stored unlocks lose theirs here.
    if (GameManager* state = State(GetWorld()))
        for (int number : *state->unlockedPatientIndexes)
            if (SceneObject* lock = LockImageOf(number))
                lock->SetActive(false);
    auto* button = audioButton ? audioButton->GetComponent<Platform::Button>() : nullptr;
    if (!button)
        return;
    // The Ref turns null once the selection is gone, so a late click has no effect.
    Platform::Ref<PatientSelectManager> self = this;
    button->onClick.AddListener([self] {
        if (PatientSelectManager* selection = self.Get())
            selection->ToggleAudio();
    });
}

Common::Game PatientSelectManager::SelectedGame() const {
    GameManager* state = State(GetWorld());
    // Without a state service the Quenby layout and scenes are used.
    return state ? state->SelectedGameToPlay() : Common::Game::Quenby;
}

SceneObject* PatientSelectManager::Holder(int patientIndex) const {
    if (patientIndex < 0 || static_cast<size_t>(patientIndex) >= listOfCharacters.size())
        return nullptr;
    SceneObject* patient = listOfCharacters[patientIndex].Get();
    if (!patient)
        return nullptr;
    // Tavrel keeps the lock and the animation controller on the listed object itself; for other
    // games they are looked for on its parent. For patient 2 that means listOfCharacters[2] in
    // Tavrel and listOfCharacters[2]->Parent() in Quenby. The parent can be null, so callers
    // check.
    return SelectedGame() == Common::Game::Tavrel ? patient : patient->Parent();
}

SceneObject* PatientSelectManager::LockImageOf(int patientIndex) const {
    Common::Game game = SelectedGame();
    if (game != Common::Game::Quenby && game != Common::Game::Tavrel)
        return nullptr;
    SceneObject* holder = Holder(patientIndex);
    return holder ? holder->FindChild(LockImageName) : nullptr;
}

AnimationController* PatientSelectManager::AnimatorOf(int patientIndex) const {
    SceneObject* holder = Holder(patientIndex);
    return holder ? holder->GetComponent<AnimationController>() : nullptr;
}

bool PatientSelectManager::IsPatientFree(int patientIndex) const {
    // The first two patients are free even without a state service; the others then count as
    // locked.
    if (patientIndex == 0 || patientIndex == 1)
        return true;
    GameManager* state = State(GetWorld());
    if (!state)
        return false;
    const auto& unlocked = *state->unlockedPatientIndexes;
    return std::find(unlocked.begin(), unlocked.end(), patientIndex) != unlocked.end();
}

void PatientSelectManager::SelectPatient(int patientIndex) {
    // The negative test must come first: cast to size_t, -1 would turn into a huge number. With 5
    // patients, 0 to 4 pass and 5 is refused with a warning.
    if (patientIndex < 0 || static_cast<size_t>(patientIndex) >= listOfCharacters.size()) {
        Platform::Log::Warning("PatientSelectManager: there is no patient " +
                               std::to_string(patientIndex) + " (there are " +
                               std::to_string(listOfCharacters.size()) + ")");
        return;
    }
    GameManager* state = State(GetWorld());
    // Also for a locked patient, so that an unlock by video knows which one.
    if (state)
        state->selectedPatientIndex = patientIndex;
    // Played for free and locked patients alike; a locked one adds "WrongSound", and the two can
    // overlap because effects played once do not cut each other off.
    AudioManager::PlayEffect("PatientSelected");
    AnimationController* animator = AnimatorOf(patientIndex);
    if (IsPatientFree(patientIndex)) {
        // Turning off pointer input on the canvas keeps a second press from starting another
        // GoToStage during the delay before the overlay takes over.
        if (SceneObject* canvas = GetWorld().FindByName(CanvasName))
            if (auto* ui = canvas->GetComponent<Platform::Canvas>())
                ui->pointerInputEnabled = false;
        if (animator)
            animator->Play("CharacterSelected", 0, 0);
        StartRoutine(GoToStage());
        return;
    }
    if (animator)
        animator->Play("CharacterLocked", 0, 0);
    AudioManager::PlayEffect("WrongSound");
    OpenPopup(watchVideoToUnlockCharacterPopup.Get());
}

Platform::Routine PatientSelectManager::GoToStage() {
    // The decorations are hidden at once, before the delay, so they are gone by the time the
    // overlay closes.
    for (const ObjectRef& decoration : particles)
        if (decoration)
            decoration->SetActive(false);
    co_await Platform::WaitSeconds{StageDelaySeconds};
    // Fetched after the wait, since a pointer taken before it might no longer be valid.
    GameManager* state = State(GetWorld());
    // Tells the stage's own MainMenuManager to open the curtain when it is created.
    if (state)
        state->playLoadingDepart = true;
    // Only Tavrel has its own branch; any other value opens the Quenby stage.
    bool tavrel = SelectedGame() == Common::Game::Tavrel;
    auto* menu = GetWorld().FindFirst<MainMenuManager>();
    if (!menu) {
        Platform::Log::Warning(
            "PatientSelectManager: the scene has no MainMenuManager to open "
            "the stage with");
        co_return;
    }
    // The transition runs as a routine of the menu component, so this routine can end right after
    // starting it.
    menu->LoadSceneWithLoading(tavrel ? "Scenes/Tavrel/MainStage" : "Scenes/Quenby/MainStage");
}

void PatientSelectManager::OpenPopup(PanelGroup* popup) {
    _popups.Open(popup);
}

void PatientSelectManager::ClosePopup(PanelGroup* popup) {
    _popups.Close(popup, nullptr);
}

void PatientSelectManager::WatchAdToUnlockCharacter() {
    ClosePopup();
    // The request names only the kind of reward. The patient it is meant for is the
    // selectedPatientIndex that SelectPatient stored when the locked patient was pressed.
    if (Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get())
        ads->ShowVideoReward(Enums::RewardType::CharacterUnlock);
    else
        Platform::Log::Warning("PatientSelectManager: no AdsManager to ask for a video");
}

void PatientSelectManager::ToggleAudio() {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->ToggleAudio(audioButton.Get());
}

void PatientSelectManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "listOfCharacters", listOfCharacters);
    Describe(v, "watchVideoToUnlockCharacterPopup", watchVideoToUnlockCharacterPopup);
    Describe(v, "rewardVideoNotAvailablePopup", rewardVideoNotAvailablePopup);
    Describe(v, "audioButton", audioButton);
    Describe(v, "particles", particles);
}

void PatientSelectManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "SelectPatient", [this](int number) { SelectPatient(number); });
    // Scene controls pass a generic argument, which PopupOf turns into the panel group that
    // OpenPopup expects.
    Platform::Operation(v, "OpenPopup", [this](const Platform::ActionArgument& argument) {
        OpenPopup(Common::MainStage::PopupSlot::PopupOf(argument));
    });
    Platform::Operation(v, "ClosePopup", [this](const Platform::ActionArgument& argument) {
        ClosePopup(Common::MainStage::PopupSlot::PopupOf(argument));
    });
    Platform::Operation(v, "WatchAdToUnlockCharacter", [this] { WatchAdToUnlockCharacter(); });
    Platform::Operation(v, "ToggleAudio", [this] { ToggleAudio(); });
}

void PatientSelectManager::CheckLayout(std::vector<std::string>& problems) const {
    if (listOfCharacters.empty())
        problems.push_back("listOfCharacters is empty");
    for (size_t i = 0; i < listOfCharacters.size(); ++i) {
        const std::string name = "listOfCharacters[" + std::to_string(i) + "]";
        const SceneObject* patient = listOfCharacters[i].Get();
        if (!patient) {
            problems.push_back(name + " is not set");
            // The checks below dereference the patient, so an unset entry is reported once and
            // skipped.
            continue;
        }
        // Either layout is fine; the game chosen at run time picks one.
        const SceneObject* parent = patient->Parent();
        bool own = patient->GetComponent<AnimationController>() != nullptr;
        bool parents = parent && parent->GetComponent<AnimationController>() != nullptr;
        if (!own && !parents)
            problems.push_back(name + " has no AnimationController on itself or its parent");
        // Patients 0 and 1 are free and need no lock, so the check starts at index 2. Like the
        // controller, the lock may sit on the object or on its parent.
        if (i >= 2 && !patient->FindChild(LockImageName) &&
            !(parent && parent->FindChild(LockImageName)))
            problems.push_back(name + " has no \"LockImage\" on itself or its parent");
    }
    // Applies the same checks to both popups and stops at an unset reference, because the later
    // checks dereference it.
    auto popup = [&](const PanelRef& ref, const char* field) {
        if (!ref) {
            problems.push_back(std::string(field) + " is not set");
            return;
        }
        if (!ref->Object().GetComponent<AnimationController>())
            problems.push_back(std::string(field) + " has no AnimationController (\"IsOpen\")");
        if (!ref->Object().HasRect())
            problems.push_back(std::string(field) + " has no UI rectangle");
    };
    popup(watchVideoToUnlockCharacterPopup, "watchVideoToUnlockCharacterPopup");
    popup(rewardVideoNotAvailablePopup, "rewardVideoNotAvailablePopup");
    if (audioButton && !audioButton->GetComponent<Platform::Button>())
        problems.push_back("audioButton has no Button");
    // Each component that holds the button toggles the sound on its click: two would undo it.
    for (const MainMenuManager* menu : GetWorld().FindAll<MainMenuManager>(true))
        if (audioButton && menu->audioButton.Get() == audioButton.Get())
            problems.push_back("audioButton is also the MainMenuManager's on \"" +
                               menu->Object().Path() + "\": one click would toggle twice");
    // SelectPatient finds the canvas by this name to block input; without it, presses stay
    // possible during the stage delay.
    if (!GetWorld().FindByName(CanvasName, true))
        problems.push_back("the scene has no object named \"Canvas\"");
}

}  // namespace Quenby
