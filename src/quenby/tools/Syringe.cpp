/*
 * Runs one injection at a time as a timed routine that a contact starts. ContactBegins records the
 * injury, hides the tool and starts RemoveHealedInjury, which locks the stage, plays the
 * particles, unlocks, puts the injury away and shows the tool again. _currentlyHealingInjury
 * carries the target across the waits, and _injection lets IsInjecting turn away contacts in the
 * meantime.
 */
#include "quenby/tools/Syringe.h"

#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/PatientReactions.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Platform::Routine;
using Platform::SceneObject;
using Platform::WaitSeconds;

void Syringe::SetUp() {
    _syringePanel = ComponentOfChild<Platform::PanelGroup>(&Object(), 0);
    HealingItem::SetUp();
}

void Syringe::ContactBegins(SceneObject& other) {
    // One injection at a time: a second injury touched meanwhile waits for a later contact.
    if (!IsInjuryToMaintain(other) || IsInjecting())
        return;
    // Has to be set before the routine starts, because RemoveHealedInjury takes no argument and
    // reads its target from this field.
    _currentlyHealingInjury = other;
    DisableHealingItem();
    if (auto* picture = ComponentOfChild<Platform::AnimationController>(&other, PictureChild))
        picture->Play("InjectionPlaceActive");
    Common::MainStage::PatientReactions::React(GetWorld(),
                                               Common::MainStage::PatientReactions::Kind::Wince);
    _injection = StartRoutine(RemoveHealedInjury());
}

Routine Syringe::RemoveHealedInjury() {
    LockStage(true);
    co_await WaitSeconds{InjectionSeconds};

    // The reference is read again after each wait. If the injury has gone by then, only the steps
    // on it are skipped; the unlocking and the return of the syringe still happen.
    if (SceneObject* injury = _currentlyHealingInjury.Get())
        PlayHealedParticles(*injury);
    PlaySound("SmallParticle");
    co_await WaitSeconds{ParticlesSeconds};

    // Unlocking re-enables every tool's drag, this one's included.
    LockStage(false);
    if (SceneObject* injury = _currentlyHealingInjury.Get()) {
        RemoveFromInjuries(*injury);
        injury->SetActive(false);
    }
    _currentlyHealingInjury = nullptr;
    HideInjuryIndicators();
    // The drop is still pending: the syringe shows again where it is and glides home.
    EnableHealingItem();
    // Cleared by hand because this routine is itself still running here, and IsInjecting would
    // otherwise keep answering true until it ends.
    _injection = {};
    if (AreAllInjuriesHealed())
        StartRoutine(ItemFinishedHealing());
}

void Syringe::DisableHealingItem() {
    Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get();
    if (drag)
        drag->ReleaseHoldingItem();
    // Zero alpha hides only the picture; the syringe object stays active.
    if (Platform::PanelGroup* panel = _syringePanel.Get())
        panel->alpha = 0;
    if (drag)
        drag->SetEnabled(false);
}

void Syringe::EnableHealingItem() {
    if (Platform::PanelGroup* panel = _syringePanel.Get())
        panel->alpha = 1;
    if (Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get())
        drag->SetEnabled(true);
}

bool Syringe::IsInjecting() const {
    // Both tests are needed: an empty handle means no injection, and a handle whose routine has
    // stopped early must not block later contacts.
    return _injection && GetWorld().Routines().IsRunning(_injection);
}

void Syringe::LockStage(bool locked) {
    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    if (!stage) {
        // Warns on locking only, so an injection without a stage logs one message instead of two.
        if (locked)
            Platform::Log::Warning("Syringe: no treatment stage, the interface is not locked");
        return;
    }
    stage->ChangeUserInterfaceInteractionState(!locked);
}

void Syringe::VisitOperations(Platform::OperationVisitor& v) {
    HealingItem::VisitOperations(v);
    Platform::Operation(v, "DisableHealingItem", [this] { DisableHealingItem(); });
    Platform::Operation(v, "EnableHealingItem", [this] { EnableHealingItem(); });
}

void Syringe::CheckLayout(std::vector<std::string>& problems) const {
    HealingItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::PanelGroup>(&Object(), 0))
        problems.push_back("the tool has no child 0 with a PanelGroup (syringe picture)");
    CheckContactAreas(problems);
    // ContactBegins skips a missing controller without a message, so this check is what reports
    // it.
    CheckInjuryChildren<Platform::AnimationController>(
        problems, PictureChild, "an AnimationController (\"InjectionPlaceActive\")");
    CheckInjuryChildren<Platform::ParticleEffect>(problems, ParticlesChild, "a ParticleEffect");
}

}  // namespace Quenby::MainStage::Item
