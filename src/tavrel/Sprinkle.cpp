/*
 * Gives the shared hold-and-fade behaviour its spray: the start hook sets off animation, sound and
 * particles, and the stop hook ends the particles and returns the animation to idle. A healed bite
 * is then appended to the bandage's own list, which is how the next tool learns that it may work
 * on it.
 */
#include "tavrel/Sprinkle.h"

#include "tavrel/Bandage.h"

namespace Tavrel::Items {

using Platform::SceneObject;

void Sprinkle::SetUp() {
    FadingHoldItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    _sprayEffect = ComponentOfChild<Platform::ParticleEffect>(&Object(), 1);
    _bandageItemScript = bandageItem ? bandageItem->GetComponent<Bandage>() : nullptr;
}

Platform::Image* Sprinkle::FadingImageOf(SceneObject& injury) const {
    return ComponentOfChild<Platform::Image>(Platform::ChildOf(&injury, 0), 0);
}

void Sprinkle::StartEffect() {
    if (Platform::AnimationController* animator = _animator.Get()) {
        // Enabled before playing, in case the controller was left disabled; StopEffect does not
        // disable it again.
        animator->SetEnabled(true);
        animator->Play("SprinklerActive");
    }
    PlaySound("SpraySound", true);
    if (Platform::ParticleEffect* spray = _sprayEffect.Get())
        spray->Play();
}

void Sprinkle::StopEffect() {
    if (Platform::ParticleEffect* spray = _sprayEffect.Get())
        spray->Stop();
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("Idle");
}

void Sprinkle::HealedEffect() {
    StopEffect();
}

void Sprinkle::HandOver(SceneObject& healedInjury) {
    // The list receives the same scene object, not a copy. Without a bandage the bite is handed to
    // nobody.
    if (Bandage* bandage = _bandageItemScript.Get())
        bandage->injuriesToMaintain.push_back(&healedInjury);
}

void Sprinkle::VisitFields(Platform::FieldVisitor& v) {
    FadingHoldItem::VisitFields(v);
    Describe(v, "bandageItem", bandageItem);
}

void Sprinkle::CheckLayout(std::vector<std::string>& problems) const {
    FadingHoldItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("the tool has no child 0 with an AnimationController");
    if (!ComponentOfChild<Platform::ParticleEffect>(&Object(), 1))
        problems.push_back("the tool has no child 1 with a ParticleEffect (spray)");
    if (bandageItem && !bandageItem->GetComponent<Bandage>())
        problems.push_back("bandageItem has no Tavrel Bandage");
}

}  // namespace Tavrel::Items
