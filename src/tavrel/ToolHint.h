#pragma once
// What every Tavrel tool shares with its stage: the tutorial hint panel it fills while it is
// held (its own picture, and the check icon once it has done all its work), and the operation it
// counts at the end of its work. Tools reach the stage only through the world's TreatmentStage.

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Tavrel::Items {

class ToolHint {
public:
    // Shows the stage's hint panel with `tutorialImage`; the check icon shows "CheckIconVisible"
    // when `toolFinished`, else "CheckIconInvis". Nothing without a stage.
    static void Show(Platform::World& world,
                     const std::shared_ptr<const Platform::Picture>& tutorialImage,
                     bool toolFinished);
    // Hides the hint panel.
    static void Hide(Platform::World& world);
    // Counts one finished operation on the stage; without a stage, one warning naming `where`.
    static void CountOperation(Platform::World& world, const std::string& where);
};

}  // namespace Tavrel::Items
