/*
 * Turns the two game buttons into a scene load, a choice in the shared game state and a music
 * change. Both handlers go through SelectGame, which records the game before the music clip is
 * refreshed from it.
 */
#include "menus/CommonMainMenuManager.h"

#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "state/GameManager.h"

namespace Common {

void MainMenuManager::BeforeFirstFrame() {
    if (Ads::AdsManager* ads = Ads::AdsManager::Instance.Get())
        ads->ShowBanner();
}

void MainMenuManager::PlayQuenbyGame() {
    GetWorld().LoadScene("Scenes/Quenby/MainMenu");
    SelectGame(Game::Quenby);
    // Follows SelectGame because UpdateBackgroundMusic sets the clip without playing it; a restart
    // before that would play the clip set earlier.
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->FadeInBackgroundMusic(MusicFadeInSeconds, true);
}

void MainMenuManager::PlayTavrelGame() {
    GetWorld().LoadScene("Scenes/Tavrel/SplashScreen");
    SelectGame(Game::Tavrel);
}

void MainMenuManager::SelectGame(Game game) {
    if (Quenby::GameManager* state = Quenby::GameManager::Instance.Get())
        state->SetSelectedGameToPlay(game);
    else
        Platform::Log::Warning("Common MainMenuManager: no GameManager to select the game in");
    // Must come after SetSelectedGameToPlay, since the clip is chosen by the selected game.
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->UpdateBackgroundMusic();
}

void MainMenuManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "PlayQuenbyGame", [this] { PlayQuenbyGame(); });
    Platform::Operation(v, "PlayTavrelGame", [this] { PlayTavrelGame(); });
}

}  // namespace Common
