/*
 * Turns physics contact into gradual shrinking of a spot's picture, then into one operation
 * reported to the popup's manager. Contact start and end only drive sound and beam; the progress
 * is made in HandleContactContinues and is stored solely in the picture's scale, so a half-treated
 * spot keeps its size when the laser leaves it. A small enough picture leads to
 * RemoveHealedInjury, which takes the spot off the list and, after the last one, starts the base's
 * finishing routine. ReportOperationFinished then passes the result to the manager.
 */
#include "quenby/minigames/EyeBacterias/Laser.h"

#include "platform/core/World.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"

namespace Quenby::Popups::MiniGames::EyeBacterias::Items {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::ChildOf;
using Platform::SceneObject;

namespace {

// Gives null when either level or the component is missing. SetUp and CheckLayout share it, so the
// check tests the same place that is used.
EyeBacteriasManager* ManagerTwoLevelsUp(const SceneObject& o) {
    SceneObject* parent = o.Parent();
    SceneObject* grand = parent ? parent->Parent() : nullptr;
    return grand ? grand->GetComponent<EyeBacteriasManager>() : nullptr;
}

}  // namespace

void Laser::SetUp() {
    HealingItem::SetUp();
    _eyeBacteriasManager = ManagerTwoLevelsUp(Object());
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    _beamEffect = ComponentOfChild<Platform::ParticleEffect>(&Object(), 1);
}

// A spot without an indicator is passed over silently here; CheckLayout reports it.
void Laser::ToggleInjuryIndicator(SceneObject& injury, bool state) {
    if (SceneObject* indicator = ChildOf(&injury, SpotIndicatorChild))
        indicator->SetActive(state);
}

void Laser::HandlePointerPressed(const Platform::PointerEvent& e) {
    HealingItem::HandlePointerPressed(e);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("LaserActive");
}

void Laser::HandlePointerReleased(const Platform::PointerEvent& e) {
    HealingItem::HandlePointerReleased(e);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("LaserUnactive");
}

// Contact with objects that are not on the laser's list has no effect.
void Laser::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    PlaySound("LaserSound");
    if (Platform::ParticleEffect* beam = _beamEffect.Get())
        beam->Play();
}

void Laser::HandleContactEnds(SceneObject& other) {
    if (IsInjuryToMaintain(other))
        StopBeam();
}

// Runs once per physics step, which is why the fixed step length is used as elapsed time. The loss
// is a constant amount, not a share of the current size: from scale 1 to 0.3 takes 0.7 / (1/3) =
// 2.1 s of contact, spread over as many visits as needed.
void Laser::HandleContactContinues(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    SceneObject* picture = ChildOf(&other, PictureChild);
    if (!picture)
        return;  // reported by CheckLayout
    Platform::Vec3 scale = picture->LocalScale();
    // Only x decides, while y loses the same amount and z stays. A picture that starts at 0.3 or
    // less is cleared on its first step of contact.
    if (scale.x > ClearedScale) {
        const auto shrink = static_cast<float>(Platform::World::kPhysicsStep) * ShrinkPerSecond;
        picture->SetLocalScale({scale.x - shrink, scale.y - shrink, scale.z});
        return;
    }
    RemoveHealedInjury(other);
}

// The steps depend on their order: the spot must leave the list before the check for remaining
// ones, or the last spot would still count as open.
void Laser::RemoveHealedInjury(SceneObject& target) {
    if (SceneObject* burst = ChildOf(ChildOf(&target, PictureChild), 0)) {
        burst->SetActive(true);
        if (auto* particles = burst->GetComponent<Platform::ParticleEffect>())
            particles->Play();
    }
    // The running sound is stopped first, so that stopping does not cut off the burst sound.
    StopSound();
    PlaySound("SmallParticle");
    RemoveFromInjuries(target);
    // Stopped here directly, so the beam does not depend on a contact end for a spot that has
    // already left the list.
    StopBeam();
    // The flag lets the finishing routine start only once. The idle animation is played here
    // because the last spot can clear while the laser is still held.
    if (AreAllInjuriesHealed() && !_finishing) {
        _finishing = true;
        if (Platform::AnimationController* animator = _animator.Get())
            animator->Play("LaserUnactive");
        StartRoutine(ItemFinishedHealing());
    }
    // Destruction is delayed because the burst is part of the spot and would vanish with it.
    GetWorld().Destroy(target, HealedInjuryLifetime);
}

// Without a manager the operation is counted nowhere; CheckLayout warns of that case.
void Laser::ReportOperationFinished() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->SetEnabled(false);
    // An operation of the popup, not of the stage.
    if (EyeBacteriasManager* manager = _eyeBacteriasManager.Get())
        manager->NewOperationCompleted();
}

void Laser::StopBeam() {
    if (Platform::ParticleEffect* beam = _beamEffect.Get())
        beam->Stop();
}

void Laser::CheckLayout(std::vector<std::string>& problems) const {
    CheckToolParts(problems);
    CheckContactAreas(problems);
    if (!ManagerTwoLevelsUp(Object()))
        problems.push_back("no EyeBacteriasManager on the parent's parent");
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("no child 0 with an AnimationController (\"LaserActive\")");
    if (!ComponentOfChild<Platform::ParticleEffect>(&Object(), 1))
        problems.push_back("no child 1 with a ParticleEffect (the beam)");
    // An unset entry gets its own message and skips the child checks, while the remaining spots
    // are still examined.
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
        const SceneObject* target = injuriesToMaintain[i].Get();
        if (!target) {
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
            continue;
        }
        // Follows the same path as RemoveHealedInjury: spot, picture, burst. A missing picture and
        // a missing burst give the same message.
        if (!ComponentOfChild<Platform::ParticleEffect>(ChildOf(target, PictureChild), 0))
            problems.push_back("spot \"" + target->Path() +
                               "\" has no picture (child 0) with a ParticleEffect child");
        if (!ChildOf(target, SpotIndicatorChild))
            problems.push_back("spot \"" + target->Path() + "\" has no child 1 (indicator)");
    }
}

}  // namespace Quenby::Popups::MiniGames::EyeBacterias::Items
