#include "quenby/minigames/ColorNumbers/ColorNumbersManager.h"

namespace Quenby::Popups::MiniGames::ColorNumbers {

Platform::Routine ColorNumbersManager::MiniGameCompleted() {
    // Closing first: a close stops the celebration, so it starts after.
    CloseOwnPopup();
    Celebrate();
    co_await Platform::WaitSeconds{CelebrationSeconds};
    ReportOperation();
}

}  // namespace Quenby::Popups::MiniGames::ColorNumbers
