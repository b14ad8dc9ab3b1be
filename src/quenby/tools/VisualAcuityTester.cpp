/*
 * Plays the working animation on the parked tool, switches its contact area off, waits
 * WorkingSeconds and opens the popup on the treatment stage. The sight test answers through the
 * operation AllEyeGlassesFound, which enables the drag and starts the finishing routine. Set-up
 * finds the animation controller that the parked steps use later.
 */
#include "quenby/tools/VisualAcuityTester.h"

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::Routine;

void VisualAcuityTester::SetUp() {
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    LowerFirstInjuryForBanner();
    ParkingItem::SetUp();
}

Routine VisualAcuityTester::ParkedSteps() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActive", 0, 0);
    if (auto* area = GetComponent<Platform::ContactArea>())
        area->SetEnabled(false);
    co_await Platform::WaitSeconds{WorkingSeconds};

    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    if (!stage) {
        Platform::Log::Warning(Where() + "no treatment stage, the sight test does not open");
        co_return;
    }
    stage->OpenPopup(miniGamePopup.Get());
}

void VisualAcuityTester::AllEyeGlassesFound() {
    // The drag is enabled before the finishing routine starts, so that routine begins with a live
    // drag.
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->SetEnabled(true);
    StartRoutine(ItemFinishedHealing());
}

void VisualAcuityTester::VisitFields(Platform::FieldVisitor& v) {
    ParkingItem::VisitFields(v);
    Describe(v, "miniGamePopup", miniGamePopup);
}

void VisualAcuityTester::VisitOperations(Platform::OperationVisitor& v) {
    ParkingItem::VisitOperations(v);
    Platform::Operation(v, "AllEyeGlassesFound", [this] { AllEyeGlassesFound(); });
}

void VisualAcuityTester::CheckLayout(std::vector<std::string>& problems) const {
    ParkingItem::CheckLayout(problems);
    // This is the same lookup as in SetUp, so a tool that passes here also gets its animator
    // there.
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"RendgenActive\")");
    if (!miniGamePopup)
        problems.push_back("miniGamePopup is not set");
}

}  // namespace Quenby::MainStage::Item
