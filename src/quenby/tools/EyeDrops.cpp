#include "quenby/tools/EyeDrops.h"

namespace Quenby::MainStage::Item {

using Platform::SceneObject;

void EyeDrops::SetUp() {
    HoldHealingItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
}

void EyeDrops::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    if (Platform::AnimationController* dropper = _animator.Get()) {
        dropper->SetEnabled(true);
        dropper->Play("EyeDropsActive");
    }
    PlaySound("EyeDrops", true);
    HoldHealingItem::HandleContactBegins(other);
}

void EyeDrops::HandleContactEnds(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    StopDropper();
    StopSound();
    HoldHealingItem::HandleContactEnds(other);
}

void EyeDrops::RemoveHealedInjury(SceneObject& healedInjury) {
    StopDropper();
    // The loop ends before the healed injury's "SmallParticle".
    StopSound();
    HoldHealingItem::RemoveHealedInjury(healedInjury);
}

void EyeDrops::StopDropper() {
    if (Platform::AnimationController* dropper = _animator.Get())
        dropper->SetEnabled(false);
}

void EyeDrops::CheckLayout(std::vector<std::string>& problems) const {
    HoldHealingItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"EyeDropsActive\")");
}

}  // namespace Quenby::MainStage::Item
