#pragma once
// The Tavrel splash: shown for 3 s between the game select and the Tavrel menu, which then opens
// with the game's music fading in from its start.

#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Tavrel {

class SplashScreenManager : public Platform::Component {
    CLINIC_COMPONENT(SplashScreenManager)
public:
    static constexpr double SplashSeconds = 3;
    static constexpr float MusicFadeInSeconds = 3;
    static constexpr std::string_view MenuScene = "Scenes/Tavrel/MainMenu";

protected:
    // Starts GoToMainMenu(3).
    void BeforeFirstFrame() override;

private:
    // Waits `delay` seconds, then the Tavrel menu and the music's fade-in.
    Platform::Routine GoToMainMenu(double delay);
};

}  // namespace Tavrel
