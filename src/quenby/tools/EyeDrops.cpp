/*
 * Adds a working dropper picture and a looping sound to the hold-to-heal behaviour of the base.
 * HandleContactBegins starts both before handing the contact on, and StopHealingEffects ends both.
 */
#include "quenby/tools/EyeDrops.h"

namespace Quenby::MainStage::Item {

using Platform::SceneObject;

void EyeDrops::SetUp() {
    HoldHealingItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
}

void EyeDrops::HandleContactBegins(SceneObject& other) {
    // Contacts with anything outside the list stop here, so they start no effect and never reach
    // the base.
    if (!IsInjuryToMaintain(other))
        return;
    if (Platform::AnimationController* dropper = _animator.Get()) {
        // Enabled before playing, because StopHealingEffects leaves the controller disabled after
        // the previous heal.
        dropper->SetEnabled(true);
        dropper->Play("EyeDropsActive");
    }
    PlaySound("EyeDrops", true);
    HoldHealingItem::HandleContactBegins(other);
}

void EyeDrops::StopHealingEffects() {
    // Freezes the dropper where it is; the loop ends before a healed injury's "SmallParticle".
    if (Platform::AnimationController* dropper = _animator.Get())
        dropper->SetEnabled(false);
    StopSound();
}

void EyeDrops::CheckLayout(std::vector<std::string>& problems) const {
    HoldHealingItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"EyeDropsActive\")");
}

}  // namespace Quenby::MainStage::Item
