/*
 * Adds a melting sound and an optional particle effect to the hold-to-heal behaviour of the base.
 * SetUp finds the effect once, HandleContactBegins starts it for a listed injury before the base
 * handles the contact, and StopHealingEffects ends it.
 */
#include "quenby/tools/Ice.h"

namespace Quenby::MainStage::Item {

using Platform::SceneObject;

void Ice::SetUp() {
    HoldHealingItem::SetUp();
    SceneObject* holder = Object().FindChild(ParticleHolderName);
    // A missing holder leaves the reference null; both users test for that, so the ice then works
    // without particles.
    _iceEffect = holder ? holder->GetComponent<Platform::ParticleEffect>() : nullptr;
}

void Ice::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    if (Platform::ParticleEffect* effect = _iceEffect.Get(); effect && itemParticlePlayWhenOverItem)
        effect->Play();
    PlaySound("IceMelting");
    HoldHealingItem::HandleContactBegins(other);
}

void Ice::StopHealingEffects() {
    // Stops the effect without asking itemParticlePlayWhenOverItem, so clearing the flag during a
    // heal cannot leave it running.
    if (Platform::ParticleEffect* effect = _iceEffect.Get())
        effect->Stop();
}

void Ice::CheckLayout(std::vector<std::string>& problems) const {
    HoldHealingItem::CheckLayout(problems);
    // Only an ice that plays its effect over an injury needs one.
    const SceneObject* holder = Object().FindChild(ParticleHolderName);
    if (itemParticlePlayWhenOverItem &&
        (!holder || !holder->GetComponent<Platform::ParticleEffect>()))
        problems.push_back("the tool has no child \"" + std::string(ParticleHolderName) +
                           "\" with a ParticleEffect");
}

}  // namespace Quenby::MainStage::Item
