#pragma once
// What the plaster picker asks of the plaster tool of its stage, whichever game: put the picked
// plaster's picture on the cut the tool touched last, with its animation and the stage's clock,
// then let the cut go. The picker runs the routine (it keeps running after the picker closes).

#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Routine.h"

namespace Common::MainStage::Item::Base {

class PlasterTool {
public:
    virtual ~PlasterTool() = default;
    // The plaster is applied to the cut the tool touched last; a routine of the tool's own
    // operation, started by the picker.
    virtual Platform::Routine ApplyPickedPlaster(
        std::shared_ptr<const Platform::Picture> pickedPlasterImage) = 0;
};

}  // namespace Common::MainStage::Item::Base
