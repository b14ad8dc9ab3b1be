/*
 * Parks the X-ray device, opens the puzzle and takes the device back in one of two ways.
 * ParkedSteps ends once the popup is open, and RendgenOperationsFinished is a second routine that
 * receives the puzzle's result. HandingBack keeps a repeated report out, and allBonesArePlaced
 * chooses between a return to play and the finish.
 */
#include "quenby/tools/Rendgen.h"

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::Routine;
using Platform::SceneObject;
using Platform::WaitSeconds;

void Rendgen::SetUp() {
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    SetStartPosition();
    ParkingItem::SetUp();
}

void Rendgen::SetStartPosition() {
    if (auto* area = GetComponent<Platform::ContactArea>())
        area->SetEnabled(true);
}

void Rendgen::MoveRendgenImage() {
    SceneObject* bones = bonesImage.Get();
    const SceneObject* reference = rendgenPos.Get();
    // The position is computed anew from the reference, not added to the old one, so it cannot
    // drift. A reference at (100, 50, 0) with offset (0, -20, 0) gives (100, 30, 0) however often
    // this runs.
    if (bones && reference)
        bones->SetPosition(reference->Position() + rendgenImgOffset);
}

Routine Rendgen::ParkedSteps() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActive");
    PlaySound("RendgenSound");
    co_await WaitSeconds{XRaySeconds};

    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    Platform::PanelGroup* popup =
        miniGamePopup ? miniGamePopup->GetComponent<Platform::PanelGroup>() : nullptr;
    if (stage && popup)
        stage->OpenPopup(popup);
    else
        Platform::Log::Warning(Where() + "no stage or no puzzle popup to open");
    // Played even when no popup could be opened, so the picture does not stay in its X-ray state.
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActiveReverse");
}

Routine Rendgen::RendgenOperationsFinished(bool allBonesArePlaced) {
    // Handed back once: gliding home over the head parks nothing, and a finished X-ray stays
    // finished.
    if (HandingBack || IsFinishing() || ItemDone())
        co_return;
    // Set before the first wait; a second report during that half second is then turned away by
    // the test above.
    HandingBack = true;
    co_await WaitSeconds{HandBackDelay};
    if (ItemDrag* drag = ItemDragScript.Get()) {
        drag->SetEnabled(true);
        drag->ReleaseHoldingItem();
    }
    if (!allBonesArePlaced) {
        // Back in play once home (or picked up): touching the head again starts it all over.
        StartRoutine(HandBackUntilHome());
        co_return;
    }
    // For a solved puzzle the finish starts 0.5 + 0.2 = 0.7 s after the report.
    co_await WaitSeconds{DoneDelay};
    StartRoutine(ItemFinishedHealing());
}

void Rendgen::VisitFields(Platform::FieldVisitor& v) {
    ParkingItem::VisitFields(v);
    Describe(v, "bonesImage", bonesImage);
    Describe(v, "rendgenImgOffset", rendgenImgOffset);
    Describe(v, "rendgenPos", rendgenPos);
    Describe(v, "miniGamePopup", miniGamePopup);
}

void Rendgen::CheckLayout(std::vector<std::string>& problems) const {
    ParkingItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"RendgenActive\")");
    // The field refers to a plain object, so its panel group is checked as well; ParkedSteps needs
    // it to open the popup.
    if (!miniGamePopup || !miniGamePopup->GetComponent<Platform::PanelGroup>())
        problems.push_back("miniGamePopup is not set or has no PanelGroup");
    if (!bonesImage || !rendgenPos)
        problems.push_back("bonesImage or rendgenPos is not set");
}

}  // namespace Quenby::MainStage::Item
