#pragma once
// The menu component of a game: the play, back, sound, rate and privacy buttons of a game's menu,
// and the loading overlay that covers the screen while a scene changes. One class serves both
// games' menus; it is also placed in the patient selections (whose choice opens the stage
// through it) and in the treatment stages (home and next-patient controls, and the overlay's
// departure when the stage arrives).
//
// The overlay (`loadingHolder`) is a panel group whose child 0 has an animation controller with
// "LoadingArriving" (it closes over the screen, 2 s before the scene change) and
// "LoadingDeparting" (it opens again, 1 s after the arrival). The departure plays when the
// component is created with its scene, once the run has made its first change behind the
// overlay (GameManager::playLoadingDepart).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Quenby {

class MainMenuManager : public Platform::Component {
    CLINIC_COMPONENT(MainMenuManager)
public:
    // The sound on/off button (optional; in a scene with two menu components only one sets it).
    Platform::Ref<Platform::SceneObject> audioButton;
    // Web addresses of the app's rating page and of the privacy policy (https).
    std::string rateUpLink;
    std::string privacyPolicyLink;
    // The loading overlay (optional: without it no transition changes the scene).
    Platform::Ref<Platform::SceneObject> loadingHolder;

    static constexpr double LoadingArrivalSeconds = 2;
    static constexpr double LoadingDepartureSeconds = 1;
    static constexpr float GameSelectMusicFadeSeconds = 3;
    static constexpr std::string_view GameSelectScene = "Scenes/Common/MainMenu";

    // A game menu's play button: "ButtonClick", then the selected game's patient selection at
    // once (no overlay); nothing more for a game other than Quenby and Tavrel.
    void GoToPatientSelect();
    // For scene controls: the loading transition to `sceneName`.
    void LoadSceneWithLoading(std::string sceneName);
    // The loading transition: the overlay blocks input and closes for 2 s, then `sceneName`
    // loads. Without an overlay nothing happens.
    Platform::Routine FinishSceneWithLoading(std::string sceneName);
    // A home button: "ButtonClick", marks the overlay's departure for the next scene and goes to
    // the selected game's menu behind the overlay.
    void GoToHomeMenu();
    // A game menu's back button: to the game select behind the overlay, the music fading out
    // over 3 s.
    void ReturnToGameSelect();
    void OpenRateUpLink();
    void OpenPrivacyPolicyLink();
    void ToggleAudio();

    void VisitFields(Platform::FieldVisitor& v) override;
    // The operations above by name; "LoadSceneWithLoading" takes the scene path as text.
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Starts the arrival (the overlay's departure).
    void OnCreated() override;
    // Attaches ToggleAudio to the audio button's click.
    void BeforeFirstFrame() override;

private:
    Platform::Routine StartSceneWithLoading();
    void OpenLink(const std::string& address);
};

}  // namespace Quenby
