/*
 * Supplies the animation and looped sound for a tool held on an injury; the fading and the moments
 * at which these hooks run belong to the base class.
 */
#include "tavrel/Rasp.h"

namespace Tavrel::Items {

void Rasp::SetUp() {
    FadingHoldItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
}

void Rasp::StartEffect() {
    PlaySound("RaspSound", true);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RaspActive");
}

void Rasp::StopEffect() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("Idle");
}

void Rasp::HealedEffect() {
    StopEffect();
}

void Rasp::CheckLayout(std::vector<std::string>& problems) const {
    FadingHoldItem::CheckLayout(problems);
    // Looks the child up afresh instead of reading _animator, so the check does not depend on
    // SetUp having run.
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("the tool has no child 0 with an AnimationController");
}

}  // namespace Tavrel::Items
