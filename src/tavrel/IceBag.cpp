/*
 * Heals injuries by contact: a listed injury becomes the one the rub base works on, and
 * RemoveHealedInjury takes it out again once it is healed. When the last one is gone, a finishing
 * routine releases the tool and counts one operation. Two flags split that end: _finishingStarted
 * keeps the routine to a single run, while _itemFinishedHealing feeds the check mark of the hint.
 */
#include "tavrel/IceBag.h"

#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "tavrel/ToolHint.h"
#include "tavrel/TreatmentRoutine.h"

namespace Tavrel::Items {

using Platform::Routine;
using Platform::SceneObject;

void IceBag::SetUp() {
    RubHealingItem::SetUp();
}

void IceBag::ShowInjuryIndicators() {
    ToolHint::Show(GetWorld(), tutorialImage, _itemFinishedHealing);
}

void IceBag::HideInjuryIndicators() {
    ToolHint::Hide(GetWorld());
}

void IceBag::HandleContactBegins(SceneObject& other) {
    DoesThisItemHealsThisInjury = IsInjuryToMaintain(other);
    if (!DoesThisItemHealsThisInjury)
        return;
    // These three references describe one injury and change together; RemoveHealedInjury clears
    // them together too.
    CurrentlyHealingInjury = other;
    CurrentlyHealingInjuryContactArea = other.GetComponent<Platform::ContactArea>();
    CurrentlyHealingInjuryImage = other.GetComponent<Platform::Image>();
}

void IceBag::RemoveHealedInjury(SceneObject& healedInjury) {
    TreatmentRoutine::PlayParticles(Platform::ChildOf(&healedInjury, 0));
    StopSound();
    PlaySound("SmallParticle");
    // The injury leaves the list before AreAllInjuriesHealed is asked below, so healing the last
    // one can start the finish.
    RemoveFromInjuries(healedInjury);
    if (auto* area = healedInjury.GetComponent<Platform::ContactArea>())
        area->SetEnabled(false);
    if (Platform::ParticleEffect* particles = ItemParticles.Get())
        particles->Stop();
    // The healed injury is no longer the one rubbed: later steps must not heal it again.
    DoesThisItemHealsThisInjury = false;
    CurrentlyHealingInjury = nullptr;
    CurrentlyHealingInjuryContactArea = nullptr;
    CurrentlyHealingInjuryImage = nullptr;
    if (AreAllInjuriesHealed() && !_finishingStarted) {
        _finishingStarted = true;
        TreatmentRoutine::Start(*this, ItemFinishedHealing());
    }
    // The object outlives its healing by HealedInjuryLifetime, which leaves its child 0 time to
    // show the particles started above.
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

Routine IceBag::ItemFinishedHealing() {
    // Set before the first wait, so a hint shown during the delays already gets the check mark.
    _itemFinishedHealing = true;
    // With a delay of 0.5 s the releases come at 0 s and 0.5 s, and the operation is counted at
    // about 1 s.
    for (int i = 0; i < 2; ++i) {
        if (Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get())
            drag->ReleaseHoldingItem();
        co_await Platform::WaitSeconds{DoneMarkDelay};
    }
    ToolHint::CountOperation(GetWorld(), Where());
}

void IceBag::VisitFields(Platform::FieldVisitor& v) {
    RubHealingItem::VisitFields(v);
    Describe(v, "tutorialImage", tutorialImage);
}

void IceBag::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<Common::MainStage::Item::Base::ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    CheckContactAreas(problems);
    const SceneObject* holder = Object().FindChild(ParticleHolderName);
    if (!holder || !holder->GetComponent<Platform::ParticleEffect>())
        problems.push_back("the tool has no child \"" + std::string(ParticleHolderName) +
                           "\" with a ParticleEffect");
    for (const auto& injury : injuriesToMaintain) {
        // Empty entries are skipped without a problem line.
        const SceneObject* i = injury.Get();
        if (!i)
            continue;
        if (!i->GetComponent<Platform::Image>())
            problems.push_back("injury \"" + i->Path() + "\" has no Image (picture)");
        if (!ComponentOfChild<Platform::ParticleEffect>(i, 0))
            problems.push_back("injury \"" + i->Path() + "\" has no child 0 with a ParticleEffect");
    }
}

}  // namespace Tavrel::Items
