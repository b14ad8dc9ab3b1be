#pragma once
// The colour numbers: the second quiz popup that the Quenby stage opens itself, played exactly as
// the colour test (same fields, layout, draws, sounds and pauses) with its own pictures. Only its
// end differs: the popup closes at once after the last right answer, the celebration plays over
// the stage, and the operation is counted 3 s later.

#include "platform/core/Routine.h"
#include "quenby/minigames/ColorTest/ColorTestManager.h"

namespace Quenby::Popups::MiniGames::ColorNumbers {

class ColorNumbersManager : public ColorTest::ColorTestManager {
    CLINIC_COMPONENT(ColorNumbersManager)
public:
    // Close, celebrate, wait 3 s, count the operation.
    Platform::Routine MiniGameCompleted() override;
};

}  // namespace Quenby::Popups::MiniGames::ColorNumbers
