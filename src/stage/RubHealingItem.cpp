/*
 * Fades an injury's picture while the tool overlaps it and the pointer moves, then retires the
 * injury. The start of a contact stores handles to the injury, its contact area and its picture;
 * later contact steps work only through those handles and pass a faded injury to
 * RemoveHealedInjury. SetUp has to run first, because it supplies the rate and the tool's
 * particles.
 */
#include "stage/RubHealingItem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Common::MainStage::Item::Base {

using Platform::SceneObject;

void RubHealingItem::SetUp() {
    HealingItem::SetUp();
    // A non-positive time rubs the whole picture away in one step.
    HealingRate =
        healingTime > 0 ? 1 / healingTime : 1 / static_cast<float>(Platform::World::kPhysicsStep);
    // Without the holder the handle stays empty and rubbing still heals; every use of the
    // particles tests for that.
    SceneObject* holder = Object().FindChild(ParticleHolderName);
    ItemParticles = holder ? holder->GetComponent<Platform::ParticleEffect>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Contacts

void RubHealingItem::ContactBegins(SceneObject& other) {
    HandleContactBegins(other);
}

void RubHealingItem::ContactEnds(SceneObject& other) {
    HandleContactEnds(other);
}

void RubHealingItem::ContactContinues(SceneObject& other) {
    HandleContactContinues(other);
}

void RubHealingItem::HandleContactBegins(SceneObject& other) {
    DoesThisItemHealsThisInjury = IsInjuryToMaintain(other);
    if (!DoesThisItemHealsThisInjury)
        return;
    // Raises the injury's parent rather than the injury, so everything in that group moves up
    // together.
    if (SceneObject* group = other.Parent())
        group->SetAsLastSibling();
    CurrentlyHealingInjury = other;
    CurrentlyHealingInjuryContactArea = other.GetComponent<Platform::ContactArea>();
    CurrentlyHealingInjuryImage = ComponentOfChild<Platform::Image>(&other, PictureChild);
}

void RubHealingItem::HandleContactEnds(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    Platform::Log::Info("Healing Canceled!");
    DoesThisItemHealsThisInjury = false;
    // Only the picture is forgotten. Its alpha keeps the progress, so the next contact fetches it
    // again and goes on from there.
    CurrentlyHealingInjuryImage = nullptr;
    StopSound();
}

// The argument is unused: the step acts on the injury stored by HandleContactBegins, whichever
// overlapped object is reported.
void RubHealingItem::HandleContactContinues(SceneObject&) {
    Platform::ParticleEffect* particles = ItemParticles.Get();
    if (!IsItemRubbedOverInjury() || !DoesThisItemHealsThisInjury) {
        if (particles)
            particles->Stop();
        return;
    }
    PlaySound("CottonWool");
    // The engine's Play restarts the effect; once running it keeps going.
    if (particles && !particles->IsEmitting())
        particles->Play();

    SceneObject* injury = CurrentlyHealingInjury.Get();
    Platform::Image* picture = CurrentlyHealingInjuryImage.Get();
    if (!injury || !picture)
        return;  // an injury without a picture cannot be rubbed away
    Platform::Color color = picture->color;
    // The alpha is tested before it is lowered, so healing comes one rubbing step after the
    // threshold is crossed: with 0.02 a step, 0.31 becomes 0.29 and is stored, and the next step
    // heals.
    if (color.a >= HealedAlpha) {
        const auto step = static_cast<float>(Platform::World::kPhysicsStep);
        // With healingTime 2 the rate is 0.5, so going from alpha 1 to 0.3 takes about 1.4 s of
        // rubbing. The clamp matters for short times, where one step can take off more than is
        // left.
        color.a = std::max(0.0f, color.a - HealingRate * step);
        picture->color = color;
        return;
    }
    // Must come before RemoveHealedInjury, which empties this handle while the injury itself lives
    // on for a moment.
    if (Platform::ContactArea* area = CurrentlyHealingInjuryContactArea.Get())
        area->SetEnabled(false);
    RemoveHealedInjury(*injury);
}

bool RubHealingItem::IsItemRubbedOverInjury() const {
    const Platform::Input& input = GetWorld().GetInput();
    // The comparison is signed and strict: 0.03 counts, while 0.02 or -0.5 does not.
    return input.GetAxis("Mouse X") > RubThreshold || input.GetAxis("Mouse Y") > RubThreshold;
}

// ---------------------------------------------------------------------------------------------
// Healing

void RubHealingItem::RemoveHealedInjury(SceneObject& healedInjury) {
    PlayHealedParticles(healedInjury);
    StopSound();
    PlaySound("SmallParticle");
    // Has to precede the AreAllInjuriesHealed check, or the last injury would still be counted.
    RemoveFromInjuries(healedInjury);
    if (Platform::ParticleEffect* particles = ItemParticles.Get())
        particles->Stop();
    // A healed injury is no longer the one rubbed: a later step, with this or any other
    // object, must not heal it a second time.
    if (CurrentlyHealingInjury == &healedInjury)
        ForgetCurrentInjury();
    if (AreAllInjuriesHealed() && !_allInjuriesAlreadyHealed) {
        _allInjuriesAlreadyHealed = true;
        StartRoutine(ItemFinishedHealing());
    }
    // The delay leaves the injury in the scene while its healing particles play.
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

// Clearing the flag makes HandleContactContinues stop early until another injury is touched.
void RubHealingItem::ForgetCurrentInjury() {
    DoesThisItemHealsThisInjury = false;
    CurrentlyHealingInjury = nullptr;
    CurrentlyHealingInjuryContactArea = nullptr;
    CurrentlyHealingInjuryImage = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void RubHealingItem::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    // HealingRate is derived from this in SetUp, so a later change has no effect on the rate.
    Describe(v, "healingTime", healingTime);
}

void RubHealingItem::CheckLayout(std::vector<std::string>& problems) const {
    HealingItem::CheckLayout(problems);
    CheckContactAreas(problems);
    const SceneObject* holder = Object().FindChild(ParticleHolderName);
    if (!holder || !holder->GetComponent<Platform::ParticleEffect>())
        problems.push_back("the tool has no child \"" + std::string(ParticleHolderName) +
                           "\" with a ParticleEffect");
    // Play does not report these gaps: an injury without a picture simply never fades.
    CheckInjuryChildren<Platform::Image>(problems, PictureChild, "an Image (picture)");
    CheckInjuryChildren<Platform::ParticleEffect>(problems, ParticlesChild, "a ParticleEffect");
}

}  // namespace Common::MainStage::Item::Base
