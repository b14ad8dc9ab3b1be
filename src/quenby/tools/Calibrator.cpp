/*
 * Runs the eye calibrator's work as a coroutine that ends once the popup has been requested:
 * ParkedSteps animates the tool, turns its contact area off, waits and asks the stage to open the
 * mini-game. Nothing here polls the popup; its result comes back through EyeVisionCalibrated,
 * which starts the finishing routine.
 */
#include "quenby/tools/Calibrator.h"

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Platform::Routine;
using Platform::WaitSeconds;

void Calibrator::SetUp() {
    ParkingItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    LowerFirstInjuryForBanner();
}

Routine Calibrator::ParkedSteps() {
    // A missing controller costs only the animation; the sound, the wait and the popup still
    // follow.
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActive");
    PlaySound("CalibrateItem");
    // Parked for good: no contact can start the calibration a second time.
    if (auto* area = GetComponent<Platform::ContactArea>())
        area->SetEnabled(false);
    co_await WaitSeconds{WorkSeconds};

    // Looked up after the wait, so no stage pointer is held across the suspension.
    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    if (stage && miniGamePopup)
        stage->OpenPopup(miniGamePopup.Get());
    else
        Platform::Log::Warning(Where() + "no stage or no calibration popup to open");
}

void Calibrator::EyeVisionCalibrated() {
    if (Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get())
        drag->SetEnabled(true);
    // Its first step drops the tool at once, so the re-enabled drag never follows the pointer.
    StartRoutine(ItemFinishedHealing());
}

void Calibrator::VisitFields(Platform::FieldVisitor& v) {
    ParkingItem::VisitFields(v);
    Describe(v, "miniGamePopup", miniGamePopup);
}

void Calibrator::VisitOperations(Platform::OperationVisitor& v) {
    ParkingItem::VisitOperations(v);
    // Callers by name depend on this string, so it must stay the same even if the method is
    // renamed.
    Platform::Operation(v, "EyeVisionCalibrated", [this] { EyeVisionCalibrated(); });
}

void Calibrator::CheckLayout(std::vector<std::string>& problems) const {
    ParkingItem::CheckLayout(problems);
    // Looks at child 0 itself instead of _animator, so the check does not depend on SetUp having
    // run.
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"RendgenActive\")");
    if (!miniGamePopup)
        problems.push_back("miniGamePopup is not set");
}

}  // namespace Quenby::MainStage::Item
