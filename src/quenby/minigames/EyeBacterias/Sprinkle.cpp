/*
 * Drives a tool that sprays while it touches one of its injuries: the contact starts an animation,
 * a sound and particles, and is then handed on to the base class. When an injury has healed, its
 * burst plays, it leaves the list and its object is destroyed after a delay; once all injuries
 * count as healed, the finishing routine starts. The finished operation is reported to the manager
 * found two levels up. SetUp has to run first, because it fills the references the other methods
 * read.
 */
#include "quenby/minigames/EyeBacterias/Sprinkle.h"

#include "platform/core/World.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"

namespace Quenby::Popups::MiniGames::EyeBacterias::Items {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::ChildOf;
using Platform::SceneObject;

namespace {

// Looks at exactly one ancestor, the parent's parent. SetUp and CheckLayout both use it, so the
// check reports what the tool will really find.
EyeBacteriasManager* ManagerTwoLevelsUp(const SceneObject& o) {
    SceneObject* parent = o.Parent();
    SceneObject* grand = parent ? parent->Parent() : nullptr;
    return grand ? grand->GetComponent<EyeBacteriasManager>() : nullptr;
}

// The spot's parts under its picture (child 0).
constexpr size_t BurstChild = 0;
constexpr size_t IndicatorChildOfPicture = 1;

SceneObject* IndicatorOf(const SceneObject* spot) {
    return ChildOf(ChildOf(spot, 0), IndicatorChildOfPicture);
}

}  // namespace

void Sprinkle::SetUp() {
    HoldHealingItem::SetUp();
    _eyeBacteriasManager = ManagerTwoLevelsUp(Object());
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    _sprayEffect = ComponentOfChild<Platform::ParticleEffect>(&Object(), 1);
}

// A spot without an indicator is left as it is; CheckLayout reports it.
void Sprinkle::ToggleInjuryIndicator(SceneObject& injury, bool state) {
    if (SceneObject* indicator = IndicatorOf(&injury))
        indicator->SetActive(state);
}

// Objects other than the tool's own injuries start no effect and are not passed to the base class
// either.
void Sprinkle::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    // StopSpraying leaves the controller disabled, so a new contact has to enable it before
    // playing.
    if (Platform::AnimationController* animator = _animator.Get()) {
        animator->SetEnabled(true);
        animator->Play("SprinklerActive");
    }
    PlaySound("SpraySound", true);
    if (Platform::ParticleEffect* spray = _sprayEffect.Get())
        spray->Play();
    HoldHealingItem::HandleContactBegins(other);
}

void Sprinkle::StopHealingEffects() {
    StopSpraying();
}

void Sprinkle::RemoveHealedInjury(SceneObject& healedInjury) {
    if (SceneObject* burst = ChildOf(ChildOf(&healedInjury, 0), BurstChild)) {
        burst->SetActive(true);
        if (auto* particles = burst->GetComponent<Platform::ParticleEffect>())
            particles->Play();
    }
    // The spray goes on while another spot still fades under the sprinkler.
    if (!IsHealing())
        StopSound();
    PlaySound("SmallParticle");
    // Taken off the list before the test below, so that the last injury no longer counts there.
    RemoveFromInjuries(healedInjury);
    // Nothing in this class clears _finishing, so the finishing routine is started here at most
    // once.
    if (AreAllInjuriesHealed() && !_finishing) {
        _finishing = true;
        StartRoutine(ItemFinishedHealing());
    }
    // The burst is a descendant of the injury and would vanish with it, hence the delay.
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

void Sprinkle::ReportOperationFinished() {
    // An operation of the popup, not of the stage.
    if (EyeBacteriasManager* manager = _eyeBacteriasManager.Get())
        manager->NewOperationCompleted();
}

void Sprinkle::StopSpraying() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->SetEnabled(false);
    if (Platform::ParticleEffect* spray = _sprayEffect.Get())
        spray->Stop();
}

void Sprinkle::CheckLayout(std::vector<std::string>& problems) const {
    CheckToolParts(problems);
    CheckContactAreas(problems);
    if (!ManagerTwoLevelsUp(Object()))
        problems.push_back("no EyeBacteriasManager on the parent's parent");
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("no child 0 with an AnimationController (\"SprinklerActive\")");
    if (!ComponentOfChild<Platform::ParticleEffect>(&Object(), 1))
        problems.push_back("no child 1 with a ParticleEffect (the spray)");
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
        const SceneObject* target = injuriesToMaintain[i].Get();
        if (!target) {
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
            // The checks below read the target, so an unset entry yields one problem only.
            continue;
        }
        const SceneObject* picture = ChildOf(target, 0);
        if (!picture || !picture->GetComponent<Platform::Image>() ||
            !ComponentOfChild<Platform::ParticleEffect>(picture, BurstChild) ||
            !ChildOf(picture, IndicatorChildOfPicture))
            problems.push_back("spot \"" + target->Path() +
                               "\" needs child 0 with an Image, a ParticleEffect child and an "
                               "indicator child");
    }
}

}  // namespace Quenby::Popups::MiniGames::EyeBacterias::Items
