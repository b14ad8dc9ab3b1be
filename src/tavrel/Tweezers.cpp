/*
 * Contact with a listed thorn marks it as in treatment and starts a routine that hides the tool,
 * waits, then shows it again, removes the thorn and counts the operation. The mark lasts until the
 * removal, so touching the same thorn again meanwhile starts no second routine.
 */
#include "tavrel/Tweezers.h"

#include "platform/core/World.h"
#include "tavrel/TreatmentRoutine.h"

namespace Tavrel::Items {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;

void Tweezers::SetUp() {
    HealingItem::SetUp();
    _panelGroup = GetComponent<Platform::PanelGroup>();
}

void Tweezers::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other) || IsInTreatment(other))
        return;
    if (auto* thorn = ComponentOfChild<Platform::AnimationController>(&other, 0))
        thorn->Play("ThornActive");
    PlaySound("TweezersSound");
    BeginTreatment(other);
    TreatmentRoutine::Start(*this, DisableItemUntilAnimationEnds(&other));
}

Routine Tweezers::DisableItemUntilAnimationEnds(Ref<SceneObject> healedInjury) {
    auto show = [this](bool shown) {
        if (Platform::PanelGroup* group = _panelGroup.Get())
            group->alpha = shown ? 1.0f : 0.0f;
        if (ItemDrag* drag = ItemDragScript.Get())
            drag->returnToStartPosition = shown;
    };
    show(false);
    co_await Platform::WaitSeconds{PullSeconds};
    // Must precede the release at the end of the routine, because it also turns
    // returnToStartPosition back on.
    show(true);
    // The thorn may be gone after the wait; the treatment is then ended without it, and the
    // operation still counts.
    if (SceneObject* thorn = healedInjury.Get())
        RemoveHealedInjury(*thorn);
    else
        EndTreatment(nullptr);
    co_await ItemFinishedHealing();
}

void Tweezers::RemoveHealedInjury(SceneObject& healedInjury) {
    TreatmentRoutine::PlayParticles(Platform::ChildOf(&healedInjury, ParticlesChild));
    StopSound();
    PlaySound("SmallParticle");
    RemoveFromInjuries(healedInjury);
    EndTreatment(&healedInjury);
    // The particle holder is a child of the thorn, so destroying it at once would cut the burst
    // off.
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

Routine Tweezers::ItemFinishedHealing() {
    _itemFinishedHealing = true;
    co_await ReleaseAndCount();
}

void Tweezers::CheckLayout(std::vector<std::string>& problems) const {
    DressingItem::CheckLayout(problems);
    if (!GetComponent<Platform::PanelGroup>())
        problems.push_back("the tool has no PanelGroup (to vanish while it pulls)");
}

}  // namespace Tavrel::Items
