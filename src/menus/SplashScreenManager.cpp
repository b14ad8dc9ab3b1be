/*
 * The splash routine waits out its delay, loads the menu scene, then asks for the music fade,
 * which is skipped without an audio manager.
 */
#include "menus/SplashScreenManager.h"

#include "audio/AudioManager.h"
#include "platform/core/World.h"

namespace Tavrel {

void SplashScreenManager::BeforeFirstFrame() {
    StartRoutine(GoToMainMenu(SplashSeconds));
}

Platform::Routine SplashScreenManager::GoToMainMenu(double delay) {
    co_await Platform::WaitSeconds{delay};
    GetWorld().LoadScene(MenuScene);
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->FadeInBackgroundMusic(MusicFadeInSeconds, true);
}

}  // namespace Tavrel
