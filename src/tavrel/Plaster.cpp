/*
 * Covers cuts with a plaster the player picks. Contact with a listed cut remembers it and opens
 * the picker; ApplyPickedPlaster then takes over that cut, shows the picture, waits, and passes it
 * to RemovePatchedInjury, which starts the finish once nothing is left. A cut is guarded by the
 * treatment mark while the routine waits, so contacts cannot start it twice. The creme tool is
 * tied in: its cuts make it blink, and its remaining work keeps this tool unfinished.
 */
#include "tavrel/Plaster.h"

#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"
#include "tavrel/Creme.h"
#include "tavrel/TreatmentRoutine.h"

namespace Tavrel::Items {

using Common::MainStage::TreatmentStage;
using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;

void Plaster::SetUp() {
    HealingItem::SetUp();
    // The creme is optional; without it both references stay empty and the creme conditions below
    // drop out.
    _cremeItemScript = cremeItem ? cremeItem->GetComponent<Creme>() : nullptr;
    _cremeItemAnimator = ComponentOfChild<Platform::AnimationController>(cremeItem.Get(), 0);
}

bool Plaster::CremeHas(const SceneObject& cut) const {
    const Creme* creme = _cremeItemScript.Get();
    return creme && creme->IsInjuryToMaintain(cut);
}

void Plaster::HandleContactBegins(SceneObject& other) {
    // A cut still on the creme's list makes the creme tool blink as a cue; HandleContactEnds
    // resets it when the contact ends.
    if (CremeHas(other))
        if (Platform::AnimationController* animator = _cremeItemAnimator.Get())
            animator->Play("ItemBlinking");
    // A cut stays on the list during its treatment, so list membership alone would let it open the
    // picker again.
    if (!IsInjuryToMaintain(other) || IsInTreatment(other))
        return;
    TreatmentStage* stage = TreatmentStage::Of(GetWorld());
    Platform::PanelGroup* picker = plasterSelectPopupDialog.Get();
    // A picker already showing is not opened a second time.
    if (!stage || !picker || stage->CurrentlyOpenPopup() == picker)
        return;
    Release();
    SceneObject* pictures = Platform::ChildOf(&other, 0);
    plasterImageForInjury = ComponentOfChild<Platform::Image>(pictures, 1);
    _plasterInjuryAnimator =
        pictures ? pictures->GetComponent<Platform::AnimationController>() : nullptr;
    // The cut, its image and its controller are set together; a later contact that opens the
    // picker replaces all three.
    _cutAwaitingPlaster = other;
    stage->OpenPopup(picker);
}

void Plaster::HandleContactEnds(SceneObject& other) {
    if (CremeHas(other))
        if (Platform::AnimationController* animator = _cremeItemAnimator.Get())
            animator->ResetToDefault();
}

Routine Plaster::ApplyPickedPlaster(std::shared_ptr<const Platform::Picture> pickedPlasterImage) {
    // This routine keeps its own cut, its picture and its controller.
    const Ref<SceneObject> cut = _cutAwaitingPlaster;
    const Ref<Platform::Image> image = plasterImageForInjury;
    const Ref<Platform::AnimationController> animator = _plasterInjuryAnimator;
    // The cut may have vanished or been dealt with while the picker was open, so its state is
    // tested again before anything changes.
    if (!cut || IsInTreatment(*cut) || !IsInjuryToMaintain(*cut)) {
        Platform::Log::Warning(Where() + "a plaster was picked while no cut waits for one");
        co_return;
    }
    // Clearing the waiting cut makes a second pick without a new contact end in the warning above.
    // The cut is marked as in treatment before the first wait, so contacts during the waits are
    // refused.
    _cutAwaitingPlaster = nullptr;
    BeginTreatment(*cut);
    if (Platform::Image* i = image.Get())
        i->picture = std::move(pickedPlasterImage);
    if (Platform::AnimationController* a = animator.Get())
        a->Play("CutActive");
    co_await Platform::WaitSeconds{PlaceSeconds};
    if (TreatmentStage* stage = TreatmentStage::Of(GetWorld()))
        stage->PlayClockTimerAnimation();
    co_await Platform::WaitSeconds{SetSeconds};
    // The cut can be destroyed during the waits; the treatment is then still ended, with no cut to
    // name.
    if (SceneObject* c = cut.Get())
        RemovePatchedInjury(*c);
    else
        EndTreatment(nullptr);
}

void Plaster::RemovePatchedInjury(SceneObject& cut) {
    double lifetime = HealedInjuryLifetime;
    if (SceneObject* holder = cut.FindChild(ParticleHolderName)) {
        TreatmentRoutine::PlayParticles(holder);
        if (auto* particles = holder->GetComponent<Platform::ParticleEffect>())
            lifetime = particles->duration;
    }
    PlaySound("SmallParticle");
    // Off the list first, then out of treatment: at no point between the two would a contact find
    // the cut eligible again.
    RemoveFromInjuries(cut);
    EndTreatment(&cut);
    if (AreAllInjuriesHealed() && !_finishingStarted) {
        _finishingStarted = true;
        TreatmentRoutine::Start(*this, ItemFinishedHealing());
    }
    // The pictures go at once, while the cut itself stays for the length of its particle effect,
    // or HealedInjuryLifetime if it has none.
    if (SceneObject* pictures = Platform::ChildOf(&cut, 0))
        GetWorld().Destroy(*pictures);
    GetWorld().Destroy(cut, lifetime);
}

Routine Plaster::ItemFinishedHealing() {
    if (AreAllInjuriesHealed())
        _itemFinishedHealing = true;
    // Let go at its contact: a press since then is the player's own.
    co_await ReleaseAndCount(true);
}

bool Plaster::AreAllInjuriesHealed() const {
    // An empty list of its own is not enough: with one injury left on the creme this is false, so
    // the finish does not start.
    const Creme* creme = _cremeItemScript.Get();
    return injuriesToMaintain.empty() && (!creme || creme->AreAllInjuriesHealed());
}

void Plaster::VisitFields(Platform::FieldVisitor& v) {
    DressingItem::VisitFields(v);
    Describe(v, "plasterSelectPopupDialog", plasterSelectPopupDialog);
    Describe(v, "cremeItem", cremeItem);
}

void Plaster::CheckLayout(std::vector<std::string>& problems) const {
    DressingItem::CheckLayout(problems);
    if (!plasterSelectPopupDialog)
        problems.push_back("plasterSelectPopupDialog is not set");
    // Leaving cremeItem unset is allowed; only an object without the Creme component is reported.
    if (cremeItem && !cremeItem->GetComponent<Creme>())
        problems.push_back("cremeItem has no Tavrel Creme");
}

}  // namespace Tavrel::Items
