/*
 * Heals injuries by fading a picture while the tool stays in contact. A beginning contact
 * remembers the injury and its picture, continuing contacts lower the alpha, and the first one to
 * find it under the threshold heals the injury and hands it over. When that leaves no injury, a
 * finishing routine releases the tool and counts one operation. Derived tools supply the picture,
 * the effects and the destination of a healed injury.
 */
#include "tavrel/FadingHoldItem.h"

#include <algorithm>

#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "tavrel/ToolHint.h"
#include "tavrel/TreatmentRoutine.h"

namespace Tavrel::Items {

using Platform::Routine;
using Platform::SceneObject;

void FadingHoldItem::SetUp() {
    HoldHealingItem::SetUp();
}

void FadingHoldItem::ShowInjuryIndicators() {
    ToolHint::Show(GetWorld(), tutorialImage, _itemFinishedHealing);
}

void FadingHoldItem::HideInjuryIndicators() {
    ToolHint::Hide(GetWorld());
}

// ---------------------------------------------------------------------------------------------
// Contacts

void FadingHoldItem::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    // A new contact replaces the injury remembered before, whose picture keeps the alpha it had
    // reached.
    _currentlyHealingImage = FadingImageOf(other);
    _currentlyHealingInjury = other;
    StartEffect();
    _isHoldOnInjury = true;
}

void FadingHoldItem::ContactContinues(SceneObject& other) {
    if (ContinuesOnlyWithListed() && !IsInjuryToMaintain(other))
        return;
    if (!_isHoldOnInjury)
        return;
    // The picture faded is the one remembered when the contact began, not one looked up from
    // `other`.
    Platform::Image* picture = _currentlyHealingImage.Get();
    SceneObject* injury = _currentlyHealingInjury.Get();
    // Gone, or healed by someone else meanwhile: nothing is left to fade.
    if (!picture || !injury || !IsInjuryToMaintain(*injury)) {
        _isHoldOnInjury = false;
        return;
    }
    if (picture->color.a >= HealedAlpha) {
        // With healingTime 2 the rate is 0.5 per second, so a full picture needs about 1.46 s to
        // fall from 1 to 0.27. A time of zero or less would break the division and counts as one
        // second.
        const float rate = healingTime > 0 ? 1 / healingTime : 1;
        const auto step = static_cast<float>(Platform::World::kPhysicsStep);
        picture->color.a = std::max(0.0f, picture->color.a - step * rate);
        return;
    }
    RemoveHealedInjury(*injury);
}

void FadingHoldItem::HandleContactEnds(SceneObject& other) {
    // A tool that overrides EndsOnlyWithListed keeps its effect when it merely leaves some other
    // object; for the rest, any contact that ends stops it.
    if (EndsOnlyWithListed() && !IsInjuryToMaintain(other))
        return;
    StopEffect();
    StopSound();
    _isHoldOnInjury = false;
}

// ---------------------------------------------------------------------------------------------
// Healing

void FadingHoldItem::PlayParticlesOf(SceneObject& injury) const {
    TreatmentRoutine::PlayParticles(Platform::ChildOf(&injury, HealParticlesChild()));
}

void FadingHoldItem::RemoveHealedInjury(SceneObject& healedInjury) {
    PlayParticlesOf(healedInjury);
    // From here on the tool fades nothing until another contact with a listed injury begins, even
    // if it is still resting on this one.
    _isHoldOnInjury = false;
    HealedEffect();
    StopSound();
    PlaySound("SmallParticle");
    // Must precede the AreAllInjuriesHealed test, or the last injury would still count as waiting.
    RemoveFromInjuries(healedInjury);
    if (_currentlyHealingInjury == &healedInjury) {
        _currentlyHealingInjury = nullptr;
        _currentlyHealingImage = nullptr;
    }
    // The flag is never reset, so the tool counts one operation in all, even if its list is filled
    // and emptied again.
    if (AreAllInjuriesHealed() && !_finishingStarted) {
        _finishingStarted = true;
        TreatmentRoutine::Start(*this, ItemFinishedHealing());
    }
    // Comes last because the injury may be destroyed or passed to another tool here, while the
    // steps above still use it.
    HandOver(healedInjury);
}

void FadingHoldItem::HandOver(SceneObject& healedInjury) {
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

Routine FadingHoldItem::ItemFinishedHealing() {
    // Set before the release and the wait, so a hint shown from now on already has the check icon.
    _itemFinishedHealing = true;
    if (Common::MainStage::Item::Base::ItemDrag* drag = ItemDragScript.Get())
        drag->ReleaseHoldingItem();
    co_await Platform::WaitSeconds{DoneMarkDelay};
    ToolHint::CountOperation(GetWorld(), Where());
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void FadingHoldItem::VisitFields(Platform::FieldVisitor& v) {
    HoldHealingItem::VisitFields(v);
    Describe(v, "tutorialImage", tutorialImage);
}

void FadingHoldItem::CheckLayout(std::vector<std::string>& problems) const {
    // The injuries' indicators are not used in this game, so the base's checks of them are not
    // wanted either.
    if (!GetComponent<Common::MainStage::Item::Base::ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    CheckContactAreas(problems);
    for (const auto& injury : injuriesToMaintain) {
        SceneObject* i = injury.Get();
        // Empty entries in the list are passed over, not reported as problems.
        if (!i)
            continue;
        if (!FadingImageOf(*i))
            problems.push_back("injury \"" + i->Path() + "\" has no picture to fade");
        if (!ComponentOfChild<Platform::ParticleEffect>(i, HealParticlesChild()))
            problems.push_back("injury \"" + i->Path() + "\" has no child " +
                               std::to_string(HealParticlesChild()) + " with a ParticleEffect");
    }
}

}  // namespace Tavrel::Items
