/*
 * Covers sewn cuts with the plaster the player picks. Holding the tool locks the stage, and
 * touching a listed cut opens the picker; ApplyPickedPlaster then shows the picture, waits twice
 * and has RemovePatchedInjury take the cut off the list and destroy it. plasterImageForInjury
 * follows the cut touched last, while _patching holds those between pick and removal, so several
 * can be under way at once. The needle's list decides which cuts are not ready yet and whether
 * this tool may finish.
 */
#include "quenby/tools/Plaster.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "quenby/tools/Needle.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::ChildOf;
using Platform::SceneObject;

void Plaster::SetUp() {
    HealingItem::SetUp();
    // Without a needle this stays null; no cut then counts as unsewn, and AreAllInjuriesHealed
    // depends on the base's answer alone.
    _needleItemScript = needleItem ? needleItem->GetComponent<Needle::Needle>() : nullptr;
    _needleItemAnimator = ComponentOfChild<Platform::AnimationController>(needleItem.Get(), 0);
}

// ---------------------------------------------------------------------------------------------
// Holding the plaster

void Plaster::HandlePointerPressed(const Platform::PointerEvent& e) {
    // Out of play (done, or locked by the stage's clock): pressing it must not give the drag
    // back, nor its release unlock the stage early.
    ItemDrag* drag = ItemDragScript.Get();
    _pressTaken = drag && drag->Enabled();
    if (!_pressTaken)
        return;
    LockStage(GetWorld(), true);
    // The lock drops whatever is held, this plaster too when its drag took the press first: it
    // is taken again.
    drag->SetEnabled(true);
    drag->OnPointerPressed(e);
    HealingItem::HandlePointerPressed(e);
}

void Plaster::HandlePointerReleased(const Platform::PointerEvent& e) {
    if (!_pressTaken)
        return;
    // Cleared here so that another release without a new press does not unlock the stage again.
    _pressTaken = false;
    LockStage(GetWorld(), false);
    HealingItem::HandlePointerReleased(e);
}

// The stage's method takes the opposite sense: locking passes false for interaction. In a world
// without a treatment stage nothing happens.
void Plaster::LockStage(Platform::World& world, bool locked) {
    if (auto* stage = Common::MainStage::TreatmentStage::Of(world))
        stage->ChangeUserInterfaceInteractionState(!locked);
}

// Cuts arrive from the needle one at a time, so the base's answer about this tool's own list is
// not enough: with one cut patched and another still unsewn, the needle's condition keeps the
// plaster in play.
bool Plaster::AreAllInjuriesHealed() const {
    const Needle::Needle* needle = _needleItemScript.Get();
    return HealingItem::AreAllInjuriesHealed() && (!needle || needle->AreAllInjuriesSewed());
}

bool Plaster::IsUnsewnCut(const SceneObject& object) const {
    const Needle::Needle* needle = _needleItemScript.Get();
    return needle && needle->IsInjuryToMaintain(object);
}

// ---------------------------------------------------------------------------------------------
// Contacts

void Plaster::ContactBegins(SceneObject& other) {
    if (IsUnsewnCut(other)) {
        // The needle comes first: it blinks.
        if (Platform::AnimationController* needle = _needleItemAnimator.Get())
            needle->Play("ItemBlinking");
    }
    // A cut stays in injuriesToMaintain until both waits of ApplyPickedPlaster are over, so
    // membership alone would let it open the picker again while it is being patched.
    if (!IsInjuryToMaintain(other) || IsBeingPatched(other))
        return;
    SceneObject* holder = ChildOf(&other, 0);
    auto* image = ComponentOfChild<Platform::Image>(holder, PlasterPictureChild);
    if (!image)
        return;  // reported by CheckLayout
    // Tested before the fields below change, so that touching a second cut while the picker is
    // open cannot redirect the choice to it.
    if (Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld());
        host && host->CurrentlyOpenPopup())
        return;  // another popup is open: this touch is ignored
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->ReleaseHoldingItem();
    plasterImageForInjury = image;
    _plasterAnimatorPatchingSewedInjury = holder->GetComponent<Platform::AnimationController>();
    OpenPopupForContact(plasterSelectPopupDialog.Get());
}

// Tests the same condition as the blink in ContactBegins, so leaving a sewn cut does not disturb
// the needle's animator.
void Plaster::ContactEnds(SceneObject& other) {
    if (!IsUnsewnCut(other))
        return;
    if (Platform::AnimationController* needle = _needleItemAnimator.Get())
        needle->ResetToDefault();
}

// ---------------------------------------------------------------------------------------------
// Applying the picked plaster

Platform::Routine Plaster::ApplyPickedPlaster(
    std::shared_ptr<const Platform::Picture> pickedPlasterImage) {
    // The cut touched now; a later touch of another cut must not redirect this one.
    Platform::Ref<Platform::Image> image = plasterImageForInjury;
    // From the pick until it goes, the cut takes no second plaster (the picker stays shut).
    if (SceneObject* cut = CutOf(image.Get()))
        _patching.push_back(cut);
    if (Platform::Image* target = image.Get())
        target->picture = std::move(pickedPlasterImage);
    // The animator member is read before the first wait; after it, a new touch may have pointed it
    // at another cut's holder.
    if (Platform::AnimationController* patch = _plasterAnimatorPatchingSewedInjury.Get())
        patch->Play("CutActive");
    co_await Platform::WaitSeconds{PatchSeconds};

    if (auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld()))
        stage->PlayClockTimerAnimation();
    co_await Platform::WaitSeconds{ClockSeconds};

    // Passes the image kept by this routine, not the member. If the picture is gone by now, the
    // call clears dead entries from _patching, logs a warning and removes nothing.
    RemovePatchedInjury(image.Get());
}

// The form behind the named operation, which has no argument to give: it acts on the cut touched
// last.
void Plaster::RemovePatchedInjury() {
    RemovePatchedInjury(plasterImageForInjury.Get());
}

// Climbs two levels, from the plaster picture to its holder and from there to the cut. The result
// is null if either parent is missing.
SceneObject* Plaster::CutOf(const Platform::Image* plasterImage) {
    SceneObject* holder = plasterImage ? plasterImage->Object().Parent() : nullptr;
    return holder ? holder->Parent() : nullptr;
}

bool Plaster::IsBeingPatched(const SceneObject& cut) const {
    return std::any_of(_patching.begin(), _patching.end(),
                       [&](const Platform::Ref<SceneObject>& c) { return c == &cut; });
}

void Plaster::RemovePatchedInjury(Platform::Image* plasterImage) {
    SceneObject* holder = plasterImage ? plasterImage->Object().Parent() : nullptr;
    SceneObject* cut = holder ? holder->Parent() : nullptr;
    // Done before the check below, so the entry goes even when the cut has already left the list.
    // Otherwise IsBeingPatched would go on refusing that cut.
    std::erase_if(_patching, [&](const Platform::Ref<SceneObject>& c) { return !c || c == cut; });
    if (!cut || !IsInjuryToMaintain(*cut)) {
        Platform::Log::Warning(Where() + "no patched cut to remove");
        return;
    }
    // The burst sits below the cut and would vanish with it, so a particle effect, if found,
    // replaces this default with its own duration.
    double lifetime = HealedInjuryLifetime;
    if (SceneObject* burst = cut->FindChild("ParticleHolder"))
        if (auto* particles = burst->GetComponent<Platform::ParticleEffect>()) {
            particles->Play();
            lifetime = particles->duration;
        }
    PlaySound("SmallParticle");
    // The cut must leave the list before the test that follows, or the last one would still count
    // as unhealed.
    RemoveFromInjuries(*cut);
    // _finishing limits the finish to one start, even if this point is reached again with nothing
    // left to heal.
    if (AreAllInjuriesHealed() && !_finishing) {
        _finishing = true;
        StartRoutine(ItemFinishedHealing());
    }
    // The holder and its pictures go at once, while the cut itself stays for the lifetime chosen
    // above.
    GetWorld().Destroy(*holder);
    GetWorld().Destroy(*cut, lifetime);
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void Plaster::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "plasterSelectPopupDialog", plasterSelectPopupDialog);
    Describe(v, "needleItem", needleItem);
    Describe(v, "plasterImageForInjury", plasterImageForInjury);
}

void Plaster::VisitOperations(Platform::OperationVisitor& v) {
    HealingItem::VisitOperations(v);
    Platform::Operation(v, "RemovePatchedInjury", [this] { RemovePatchedInjury(); });
}

void Plaster::CheckLayout(std::vector<std::string>& problems) const {
    HealingItem::CheckLayout(problems);
    CheckContactAreas(problems);
    if (!plasterSelectPopupDialog)
        problems.push_back("plasterSelectPopupDialog is not set");
    if (!needleItem || !needleItem->GetComponent<Needle::Needle>())
        problems.push_back("needleItem is not set to a Needle");
    else if (!ComponentOfChild<Platform::AnimationController>(needleItem.Get(), 0))
        problems.push_back(
            "the needle has no child 0 with an AnimationController "
            "(\"ItemBlinking\")");
    // The cuts arrive from the needle; check the needle's cuts for what the plaster reads.
    if (const Needle::Needle* needle =
            needleItem ? needleItem->GetComponent<Needle::Needle>() : nullptr)
        for (const auto& cut : needle->injuriesToMaintain) {
            if (!cut)
                continue;
            const SceneObject* holder = ChildOf(cut.Get(), 0);
            // ContactBegins opens no picker for a cut without the picture, and ApplyPickedPlaster
            // skips "CutActive" when the controller is missing.
            if (!holder || !holder->GetComponent<Platform::AnimationController>() ||
                !ComponentOfChild<Platform::Image>(holder, PlasterPictureChild))
                problems.push_back("cut \"" + cut->Path() +
                                   "\" has no holder with a controller (\"CutActive\") and a "
                                   "plaster Image as child 2");
            // A cut without this child is still removed, but with no burst and after
            // HealedInjuryLifetime.
            if (!cut->FindChild("ParticleHolder"))
                problems.push_back("cut \"" + cut->Path() + "\" has no \"ParticleHolder\"");
        }
}

}  // namespace Quenby::MainStage::Item
