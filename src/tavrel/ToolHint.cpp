/*
 * Forwards each tool's requests to the stage, which is looked up anew at every call, so no
 * reference to a stage is kept between calls.
 */
#include "tavrel/ToolHint.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Tavrel::Items {

using Common::MainStage::TreatmentStage;

void ToolHint::Show(Platform::World& world,
                    const std::shared_ptr<const Platform::Picture>& tutorialImage,
                    bool toolFinished) {
    if (TreatmentStage* stage = TreatmentStage::Of(world))
        stage->ShowTutorialHint(tutorialImage, toolFinished);
}

void ToolHint::Hide(Platform::World& world) {
    if (TreatmentStage* stage = TreatmentStage::Of(world))
        stage->HideTutorialHint();
}

void ToolHint::CountOperation(Platform::World& world, const std::string& where) {
    // Unlike the hint calls, a missing stage is reported here, because the operation is lost and
    // no count will include it.
    if (TreatmentStage* stage = TreatmentStage::Of(world))
        stage->NewOperationFinished();
    else
        Platform::Log::Warning(where + "no treatment stage, the finished operation is not counted");
}

}  // namespace Tavrel::Items
