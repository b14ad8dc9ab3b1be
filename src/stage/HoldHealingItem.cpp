/*
 * Turns contact events into a timed heal of one injury at a time. A contact that begins starts
 * HealRoutine, which adds to the shared progress value each frame and fades the injury's picture;
 * a contact that ends stops the routine and stores the progress in a record for that injury. The
 * next contact reads the record back, and a heal that reaches 1 drops it and goes on to
 * RemoveHealedInjury. The routine handle, the injury under treatment and the progress value belong
 * together, so they are changed through StopHealing and ForgetHeal.
 */
#include "stage/HoldHealingItem.h"

#include <algorithm>

#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"

namespace Common::MainStage::Item::Base {

using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;

void HoldHealingItem::SetUp() {
    HealingItem::SetUp();
    _notCompletelyHealedInjuries.clear();
}

// ---------------------------------------------------------------------------------------------
// Contacts

void HoldHealingItem::ContactBegins(SceneObject& other) {
    HandleContactBegins(other);
}

void HoldHealingItem::ContactEnds(SceneObject& other) {
    HandleContactEnds(other);
}

void HoldHealingItem::HandleContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    ToggleInjuryIndicator(other, false);
    // One heal at a time: a heal still running on another injury keeps its progress and stops,
    // rather than racing this one over the shared progress value.
    StopHealing(true);
    _healingInjury = other;
    _healingProcess = StartRoutine(HealRoutine(other));
}

void HoldHealingItem::HandleContactEnds(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    // One heal at a time: the tool may still lie over the injury it heals while it leaves one
    // that waits, and that heal must not go on in silence.
    const bool healingThis = IsHealing() && _healingInjury == &other;
    // Runs before StopHealing, so a tool's override still finds IsHealing true here. At the end of
    // HealRoutine the same hook runs after ForgetHeal and finds it false.
    if (healingThis)
        StopHealingEffects();
    ToggleInjuryIndicator(other, true);
    if (healingThis) {
        StopSound();
        // Passing false avoids storing the progress twice: it is stored below, from the value that
        // StopHealing leaves untouched.
        StopHealing(false);
    }
    HideInjuryIndicators();
    if (healingThis)
        RememberProgress(other, _currentInjuryHealingProgress);
}

// ---------------------------------------------------------------------------------------------
// Healing

Routine HoldHealingItem::HealRoutine(Ref<SceneObject> injury) {
    Ref<Platform::Image> picture = ComponentOfChild<Platform::Image>(injury.Get(), PictureChild);
    // The picture's colour now: a resumed hold fades on from where the last one left it.
    const Platform::Color start = picture ? picture->color : Platform::Color{};
    // Only alpha changes; red, green and blue stay as they were at the start of this hold.
    const Platform::Color end{start.r, start.g, start.b, HealedAlpha};
    // A non-positive time heals at the first step.
    const float rate = healingTime > 0 ? 1 / healingTime : 0;
    // An injury that is already gone starts from 0 and leaves through the first check in the loop.
    _currentInjuryHealingProgress = injury ? RememberedProgress(*injury) : 0;

    for (;;) {
        // Destroyed or taken off the list by someone else meanwhile: nothing is left to heal.
        SceneObject* target = injury.Get();
        // Checked after every wait and before the progress test, so an injury that left the list
        // during the last frame is not healed a second time, even at full progress.
        if (!target || !IsInjuryToMaintain(*target)) {
            ForgetHeal();
            StopHealingEffects();
            co_return;
        }
        // Tested one frame after the step that reached 1. If the tool leaves in between, a
        // progress of 1 or more is remembered, and the next contact heals the injury at this first
        // test.
        if (_currentInjuryHealingProgress >= 1)
            break;
        const auto dt = static_cast<float>(GetWorld().DeltaTime());
        // With healingTime 2 the rate is 0.5, so a frame of 0.02 s adds 0.01 and the heal takes
        // about 100 frames. A rate of 0 marks a non-positive healingTime and adds the whole 1 at
        // once.
        _currentInjuryHealingProgress += rate > 0 ? dt * rate : 1;
        if (Platform::Image* p = picture.Get())
            p->color = Platform::Lerp(start, end,
                                      Platform::SmoothStep(0, 1, _currentInjuryHealingProgress));
        co_await Platform::NextFrame{};
    }

    // Comes first so that the hooks below see no running heal; a StopHealing called from them then
    // leaves this routine alone and it can finish its steps.
    ForgetHeal();
    SceneObject& healed = *injury;
    // Must happen while the object still exists, since records are matched by the injury's
    // address.
    ForgetProgress(healed);
    StopHealingEffects();
    RemoveHealedInjury(healed);
}

void HoldHealingItem::RemoveHealedInjury(SceneObject& healedInjury) {
    PlayHealedParticles(healedInjury);
    PlaySound("SmallParticle");
    // Taken off the list before the test below, or the last injury would still count as unhealed
    // and the finishing routine would not start.
    RemoveFromInjuries(healedInjury);
    if (AreAllInjuriesHealed() && !_allInjuriesAlreadyHealed) {
        _allInjuriesAlreadyHealed = true;
        StartRoutine(ItemFinishedHealing());
    }
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

bool HoldHealingItem::IsHealing() const {
    // The handle alone is not enough: it can still be set for a routine that has ended, so the
    // world is asked as well.
    return _healingProcess && GetWorld().Routines().IsRunning(_healingProcess);
}

// Clears the fields without stopping anything, because HealRoutine calls it from inside itself
// when it is about to end.
void HoldHealingItem::ForgetHeal() {
    _healingInjury = nullptr;
    _healingProcess = {};
}

void HoldHealingItem::StopHealing(bool remember) {
    if (IsHealing()) {
        // Progress is stored before the fields are cleared, as the injury is known only through
        // them. An injury destroyed meanwhile gets no record.
        if (SceneObject* injury = _healingInjury.Get(); remember && injury)
            RememberProgress(*injury, _currentInjuryHealingProgress);
        StopRoutine(_healingProcess);
    }
    _healingProcess = {};
    _healingInjury = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Remembered progress

float HoldHealingItem::RememberedProgress(const SceneObject& injury) const {
    for (const NotCompletelyHealedInjury& record : _notCompletelyHealedInjuries)
        if (record.injury == &injury)
            return record.healingProgress;
    return 0;
}

// Overwrites an existing record before it considers adding one, which keeps the list at one record
// per injury.
void HoldHealingItem::RememberProgress(SceneObject& injury, float progress) {
    for (NotCompletelyHealedInjury& record : _notCompletelyHealedInjuries)
        if (record.injury == &injury) {
            record.healingProgress = progress;
            return;
        }
    _notCompletelyHealedInjuries.push_back({&injury, progress});
}

void HoldHealingItem::ForgetProgress(const SceneObject& injury) {
    auto it = std::find_if(
        _notCompletelyHealedInjuries.begin(), _notCompletelyHealedInjuries.end(),
        [&](const NotCompletelyHealedInjury& record) { return record.injury == &injury; });
    // An injury healed in a single hold has no record, so finding none is normal.
    if (it != _notCompletelyHealedInjuries.end())
        _notCompletelyHealedInjuries.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void HoldHealingItem::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "healingTime", healingTime);
    Describe(v, "itemParticlePlayWhenOverItem", itemParticlePlayWhenOverItem);
}

void HoldHealingItem::CheckLayout(std::vector<std::string>& problems) const {
    HealingItem::CheckLayout(problems);
    CheckContactAreas(problems);
    // HealRoutine copes with a missing picture, and the injury then heals without a visible fade;
    // this check makes the gap show up.
    CheckInjuryChildren<Platform::Image>(problems, PictureChild, "an Image (picture)");
    CheckInjuryChildren<Platform::ParticleEffect>(problems, ParticlesChild, "a ParticleEffect");
}

}  // namespace Common::MainStage::Item::Base
