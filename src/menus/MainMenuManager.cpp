/*
 * Runs a menu's buttons and the loading overlay on both sides of a scene change. A button handler
 * reads the selected game from the state service, picks a scene path and either loads it directly
 * or starts the overlay transition. The two sides meet through GameManager::playLoadingDepart: it
 * is set before leaving, and StartSceneWithLoading reads it when the next scene's component is
 * created. Handlers that need the state do nothing further when none is found.
 */
#include "menus/MainMenuManager.h"

#include <utility>
#include <variant>

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/LoadingOverlay.h"
#include "state/GameManager.h"

namespace Quenby {

using Platform::AnimationController;
using Platform::ChildOf;
using Platform::PanelGroup;
using Platform::Routine;
using Platform::SceneObject;
using Platform::WaitSeconds;

namespace {

using Common::LoadingOverlay;

// The state service, also before it has published itself (it may come later in the scene).
GameManager* State(Platform::World& world) {
    if (GameManager* state = GameManager::Instance.Get())
        return state;
    // Can still be null when the scene holds no GameManager, so callers test the result.
    return world.FindFirst<GameManager>();
}

}  // namespace

void MainMenuManager::OnCreated() {
    StartRoutine(StartSceneWithLoading());
}

void MainMenuManager::BeforeFirstFrame() {
    auto* button = audioButton ? audioButton->GetComponent<Platform::Button>() : nullptr;
    if (!button)
        return;
    // The listener holds a Ref instead of a bare `this`, so a click that arrives after the menu is
    // gone finds null and does nothing.
    Platform::Ref<MainMenuManager> self = this;
    button->onClick.AddListener([self] {
        if (MainMenuManager* menu = self.Get())
            menu->ToggleAudio();
    });
}

Routine MainMenuManager::StartSceneWithLoading() {
    SceneObject* overlay = loadingHolder.Get();
    GameManager* state = State(GetWorld());
    // Leaving here does not touch the overlay, so its input blocking stays as the scene set it.
    if (!overlay || !state || !state->playLoadingDepart)
        co_return;
    // Blocks input before the curtain starts to open, so that presses cannot reach the menu during
    // the one-second departure.
    LoadingOverlay::SetBlocksInput(*overlay, true);
    if (AnimationController* animator = LoadingOverlay::Curtain(overlay))
        animator->Play("LoadingDeparting", 0, 0);
    co_await WaitSeconds{LoadingDepartureSeconds};
    // Looked up again because the state service or the overlay may have gone, or the flag below
    // changed, during the wait.
    state = State(GetWorld());
    // With a character unlock animation pending, the input stays blocked when this routine ends;
    // otherwise the overlay releases it here.
    if (!(state && state->playCharacterUnlockAnimation))
        if (SceneObject* still = loadingHolder.Get())
            LoadingOverlay::SetBlocksInput(*still, false);
}

void MainMenuManager::GoToPatientSelect() {
    AudioManager::PlayEffect("ButtonClick");
    GameManager* state = State(GetWorld());
    if (!state)
        return;
    switch (state->SelectedGameToPlay()) {
        case Common::Game::Tavrel:
            GetWorld().LoadScene("Scenes/Tavrel/PatientSelect");
            break;
        case Common::Game::Quenby:
            GetWorld().LoadScene("Scenes/Quenby/PatientSelect");
            break;
        default:
            break;
    }
}

void MainMenuManager::LoadSceneWithLoading(std::string sceneName) {
    // StartRoutine ties the transition to this component; FinishSceneWithLoading only builds the
    // routine and hands it back.
    StartRoutine(FinishSceneWithLoading(std::move(sceneName)));
}

Routine MainMenuManager::FinishSceneWithLoading(std::string sceneName) {
    return Common::LoadingOverlay::Transition(loadingHolder, std::move(sceneName),
                                              "MainMenuManager");
}

void MainMenuManager::GoToHomeMenu() {
    AudioManager::PlayEffect("ButtonClick");
    GameManager* state = State(GetWorld());
    if (!state)
        return;
    // Set before the transition starts, so the menu component of the next scene finds it true in
    // StartSceneWithLoading and opens the curtain.
    state->playLoadingDepart = true;
    switch (state->SelectedGameToPlay()) {
        case Common::Game::Tavrel:
            LoadSceneWithLoading("Scenes/Tavrel/MainMenu");
            break;
        case Common::Game::Quenby:
            LoadSceneWithLoading("Scenes/Quenby/MainMenu");
            break;
        default:
            break;
    }
}

void MainMenuManager::ReturnToGameSelect() {
    LoadSceneWithLoading(std::string(GameSelectScene));
    // The fade (3 s) lasts longer than the overlay's arrival (2 s). It still completes because it
    // runs on the AudioManager, which survives scene loads, and not on this menu.
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->FadeOutBackgroundMusic(GameSelectMusicFadeSeconds);
}

void MainMenuManager::OpenRateUpLink() {
    OpenLink(rateUpLink);
}

void MainMenuManager::OpenPrivacyPolicyLink() {
    OpenLink(privacyPolicyLink);
}

void MainMenuManager::OpenLink(const std::string& address) {
    AudioManager::PlayEffect("ButtonClick");
    // The world's opener stands the parental gate before the page leaves the app.
    GetWorld().OpenUrl(address);
}

void MainMenuManager::ToggleAudio() {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->ToggleAudio(audioButton.Get());
}

void MainMenuManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "audioButton", audioButton);
    Describe(v, "rateUpLink", rateUpLink);
    Describe(v, "privacyPolicyLink", privacyPolicyLink);
    Describe(v, "loadingHolder", loadingHolder);
}

void MainMenuManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "GoToPatientSelect", [this] { GoToPatientSelect(); });
    Platform::Operation(v, "LoadSceneWithLoading",
                        [this](const std::string& scene) { LoadSceneWithLoading(scene); });
    // Bound to LoadSceneWithLoading, because a scene control cannot start the routine that
    // FinishSceneWithLoading returns.
    Platform::Operation(v, "FinishSceneWithLoading",
                        [this](const std::string& scene) { LoadSceneWithLoading(scene); });
    Platform::Operation(v, "GoToHomeMenu", [this] { GoToHomeMenu(); });
    Platform::Operation(v, "ReturnToGameSelect", [this] { ReturnToGameSelect(); });
    Platform::Operation(v, "OpenRateUpLink", [this] { OpenRateUpLink(); });
    Platform::Operation(v, "OpenPrivacyPolicyLink", [this] { OpenPrivacyPolicyLink(); });
    Platform::Operation(v, "ToggleAudio", [this] { ToggleAudio(); });
}

void MainMenuManager::CheckLayout(std::vector<std::string>& problems) const {
    if (loadingHolder) {
        if (!loadingHolder->GetComponent<PanelGroup>())
            problems.push_back("loadingHolder has no PanelGroup");
        // StartSceneWithLoading plays "LoadingDeparting" on this controller and skips the
        // animation when it is absent.
        if (!LoadingOverlay::Curtain(loadingHolder.Get()))
            problems.push_back("loadingHolder has no child 0 with an AnimationController");
    }
    if (audioButton) {
        if (!audioButton->GetComponent<Platform::Button>())
            problems.push_back("audioButton has no Button");
        // AudioManager::ToggleAudio swaps the on and off pictures on this child's image.
        const SceneObject* icon = ChildOf(audioButton.Get(), 0);
        if (!icon || !icon->GetComponent<Platform::Image>())
            problems.push_back("audioButton has no first child with an Image");
    }
    // Links leave the app only as https pages.
    for (const auto* link : {&rateUpLink, &privacyPolicyLink})
        if (!link->empty() && link->rfind("https://", 0) != 0)
            problems.push_back("link \"" + *link + "\" is not an https address");
}

}  // namespace Quenby
