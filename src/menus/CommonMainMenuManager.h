#pragma once
// The game select: two big buttons, one per clinic game. Choosing a game selects it in the game
// state (with its unlock lists) and its music, and goes on to the game's menu (Quenby, whose
// music fades in at once) or to the Tavrel splash (which fades the music in). The banner is
// asked for before the first frame and stays from then on.

#include <string_view>

#include "platform/core/Object.h"
#include "state/Game.h"

namespace Common {

class MainMenuManager : public Platform::Component {
    CLINIC_COMPONENT(MainMenuManager)
public:
    static constexpr float MusicFadeInSeconds = 3;

    // The Quenby button: its menu, the game, its music from the start fading in over 3 s.
    void PlayQuenbyGame();
    // The Tavrel button: its splash, the game, its music (faded in by the splash).
    void PlayTavrelGame();

    void VisitOperations(Platform::OperationVisitor& v) override;

protected:
    // Asks the advert service for the banner.
    void BeforeFirstFrame() override;

private:
    // Selects the game in the state service and sets its music clip.
    void SelectGame(Common::Game game);
};

}  // namespace Common
