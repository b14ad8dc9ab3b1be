/*
 * Ties the laser's two effects to different triggers. The controller on child 0 follows the
 * pointer, so it changes on press and release wherever the tool is, while the beam and sound
 * follow contact through the base's hooks. The fading itself is left to the base.
 */
#include "tavrel/Laser.h"

namespace Tavrel::Items {

void Laser::SetUp() {
    FadingHoldItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    _beamEffect = ComponentOfChild<Platform::ParticleEffect>(&Object(), 1);
}

void Laser::HandlePointerPressed(const Platform::PointerEvent& e) {
    FadingHoldItem::HandlePointerPressed(e);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("LaserActive");
}

void Laser::HandlePointerReleased(const Platform::PointerEvent& e) {
    FadingHoldItem::HandlePointerReleased(e);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("LaserUnactive");
}

void Laser::StartEffect() {
    PlaySound("LaserSound");
    if (Platform::ParticleEffect* beam = _beamEffect.Get())
        beam->Play();
}

// Stops only the beam, as the base silences the sound itself. Healing does not call this; the end
// of the contact does, even for a hole already off the list.
void Laser::StopEffect() {
    if (Platform::ParticleEffect* beam = _beamEffect.Get())
        beam->Stop();
}

void Laser::CheckLayout(std::vector<std::string>& problems) const {
    FadingHoldItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("the tool has no child 0 with an AnimationController");
    if (!ComponentOfChild<Platform::ParticleEffect>(&Object(), 1))
        problems.push_back("the tool has no child 1 with a ParticleEffect (beam)");
}

}  // namespace Tavrel::Items
