/*
 * Takes a parked device through two separate stretches. ParkedSteps ends as soon as the popup is
 * open, and no routine here waits for the result; a derived class calls PopupReported later to
 * carry on with the finish.
 */
#include "quenby/tools/PopupTool.h"

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Platform::Routine;

void PopupTool::SetUp() {
    ParkingItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    LowerFirstInjuryForBanner();
}

Routine PopupTool::ParkedSteps() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActive", 0, 0);
    if (const char* sound = WorkingSound())
        PlaySound(sound);
    // Parked for good: no contact can start the device a second time.
    if (auto* area = GetComponent<Platform::ContactArea>())
        area->SetEnabled(false);
    co_await Platform::WaitSeconds{WorkSeconds};

    // Stage and popup are looked up only after the wait, so the test reflects what exists when the
    // popup is due.
    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    if (stage && miniGamePopup)
        stage->OpenPopup(miniGamePopup.Get());
    else
        Platform::Log::Warning(Where() + "no stage or no popup to open");
}

void PopupTool::PopupReported() {
    if (Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get())
        drag->SetEnabled(true);
    // PopupReported is an ordinary function, so the finish runs as its own routine and the caller
    // does not wait for it.
    StartRoutine(ItemFinishedHealing());
}

void PopupTool::VisitFields(Platform::FieldVisitor& v) {
    ParkingItem::VisitFields(v);
    Describe(v, "miniGamePopup", miniGamePopup);
}

void PopupTool::CheckLayout(std::vector<std::string>& problems) const {
    ParkingItem::CheckLayout(problems);
    // Searches the child directly, so the result does not depend on SetUp having filled _animator.
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"RendgenActive\")");
    if (!miniGamePopup)
        problems.push_back("miniGamePopup is not set");
}

}  // namespace Quenby::MainStage::Item
