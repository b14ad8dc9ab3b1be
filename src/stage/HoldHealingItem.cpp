/*
 * Turns contact with a listed injury into a heal that steps once per frame. A beginning contact
 * starts a routine for that injury and an ending contact stops it. The running routines are kept
 * in _heals, while the progress lives in separate records that outlast them, so the next contact
 * can resume. When progress reaches 1 the injury leaves the list, and the last one to leave starts
 * the finishing routine.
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
    // A second area of the same injury beginning changes nothing: its heal goes on.
    if (IsHealing(other))
        return;
    // With nullptr no injury is singled out: the call only sweeps away entries whose routine has
    // ended or whose injury is gone.
    ForgetHeal(nullptr);
    _heals.push_back({other, StartRoutine(HealRoutine(other))});
}

void HoldHealingItem::HandleContactEnds(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    // The heal is stopped first, so that the IsHealing() below sees only the other injuries.
    const bool healingThis = StopHeal(other);
    // The tool's effects go on while another injury still heals under it.
    const bool lastHeal = healingThis && !IsHealing();
    if (lastHeal)
        StopHealingEffects();
    ToggleInjuryIndicator(other, true);
    if (lastHeal)
        StopSound();
    HideInjuryIndicators();
}

// ---------------------------------------------------------------------------------------------
// Healing

Routine HoldHealingItem::HealRoutine(Ref<SceneObject> injury) {
    // The routine holds its own copy of the reference across frames, so it can notice when the
    // injury has been destroyed.
    Ref<Platform::Image> picture = ComponentOfChild<Platform::Image>(injury.Get(), PictureChild);
    // The picture's colour now: a resumed hold fades on from where the last one left it.
    const Platform::Color start = picture ? picture->color : Platform::Color{};
    const Platform::Color end{start.r, start.g, start.b, HealedAlpha};
    // A non-positive time heals at the first step.
    const float rate = healingTime > 0 ? 1 / healingTime : 0;
    float progress = injury ? RememberedProgress(*injury) : 0;
    _currentInjuryHealingProgress = progress;

    for (;;) {
        // Destroyed or taken off the list by someone else meanwhile: nothing is left to heal.
        SceneObject* target = injury.Get();
        if (!target || !IsInjuryToMaintain(*target)) {
            // The target may be null here, in which case the sweep removes the entry because its
            // injury is gone.
            ForgetHeal(target);
            if (!IsHealing())
                StopHealingEffects();
            co_return;
        }
        // Tested one frame after the last step, so the finished fade is reached before the injury
        // is removed. A hold broken off in between has remembered a progress of at least 1, and
        // the next contact heals at once.
        if (progress >= 1)
            break;
        const auto dt = static_cast<float>(GetWorld().DeltaTime());
        // With healingTime 2 the rate is 0.5, so a frame of 0.1 s adds 0.05, and a heal resumed at
        // 0.4 needs another 1.2 s. With healingTime 0 the rate is 0 and this step adds 1.
        progress += rate > 0 ? dt * rate : 1;
        _currentInjuryHealingProgress = progress;
        // Recorded at each step, so the routine can be stopped at its wait without saving anything
        // first.
        RememberProgress(*target, progress);
        // A fresh heal that starts at alpha 1 stands at 0.6 when progress is 0.5, halfway to
        // HealedAlpha. Without a picture the heal runs on with no fade.
        if (Platform::Image* p = picture.Get())
            p->color = Platform::Lerp(start, end, Platform::SmoothStep(0, 1, progress));
        co_await Platform::NextFrame{};
    }

    // The loop breaks only in a pass that has just found the injury alive and listed, with no wait
    // in between, so the reference can be followed here.
    SceneObject& healed = *injury;
    // This routine is itself still running, so its entry must go before IsHealing() is asked.
    // Otherwise it would count itself and the stop steps would be skipped.
    ForgetHeal(&healed);
    ForgetProgress(healed);
    if (!IsHealing())
        StopHealingEffects();
    RemoveHealedInjury(healed);
}

void HoldHealingItem::RemoveHealedInjury(SceneObject& healedInjury) {
    PlayHealedParticles(healedInjury);
    PlaySound("SmallParticle");
    // The injury leaves the list before the test for an empty one. It stays in the scene for
    // HealedInjuryLifetime, and contacts with it are ignored meanwhile because it is no longer
    // listed.
    RemoveFromInjuries(healedInjury);
    if (AreAllInjuriesHealed() && !_allInjuriesAlreadyHealed) {
        _allInjuriesAlreadyHealed = true;
        StartRoutine(ItemFinishedHealing());
    }
    GetWorld().Destroy(healedInjury, HealedInjuryLifetime);
}

bool HoldHealingItem::IsHealing() const {
    // Entries of ended routines can linger until the next sweep, so the routine system is asked
    // about each one; a non-empty _heals proves nothing.
    const Platform::RoutineSystem& routines = GetWorld().Routines();
    return std::any_of(_heals.begin(), _heals.end(),
                       [&](const Heal& h) { return h.routine && routines.IsRunning(h.routine); });
}

bool HoldHealingItem::IsHealing(const SceneObject& injury) const {
    const Platform::RoutineSystem& routines = GetWorld().Routines();
    return std::any_of(_heals.begin(), _heals.end(), [&](const Heal& h) {
        return h.injury == &injury && h.routine && routines.IsRunning(h.routine);
    });
}

std::vector<SceneObject*> HoldHealingItem::HealingInjuries() const {
    std::vector<SceneObject*> out;
    const Platform::RoutineSystem& routines = GetWorld().Routines();
    for (const Heal& h : _heals)
        if (SceneObject* injury = h.injury.Get();
            injury && h.routine && routines.IsRunning(h.routine))
            out.push_back(injury);
    return out;
}

bool HoldHealingItem::StopHeal(const SceneObject& injury) {
    bool running = false;
    for (Heal& h : _heals)
        if (h.injury == &injury && h.routine && GetWorld().Routines().IsRunning(h.routine)) {
            running = true;
            StopRoutine(h.routine);
        }
    // Only the heal entry goes; the progress record stays, and the next hold resumes from it.
    ForgetHeal(&injury);
    return running;
}

void HoldHealingItem::ForgetHeal(const SceneObject* injury) {
    const Platform::RoutineSystem& routines = GetWorld().Routines();
    std::erase_if(_heals, [&](const Heal& h) {
        return (injury && h.injury == injury) || !h.injury || !h.routine ||
               !routines.IsRunning(h.routine);
    });
}

// ---------------------------------------------------------------------------------------------
// Remembered progress

float HoldHealingItem::RememberedProgress(const SceneObject& injury) const {
    for (const NotCompletelyHealedInjury& record : _notCompletelyHealedInjuries)
        if (record.injury == &injury)
            return record.healingProgress;
    return 0;
}

void HoldHealingItem::RememberProgress(SceneObject& injury, float progress) {
    // Updating in place keeps one record per injury. RememberedProgress and ForgetProgress rely on
    // that, as both stop at the first match.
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
    // A missing picture or particle effect is only reported: HealRoutine and PlayHealedParticles
    // do without it.
    CheckInjuryChildren<Platform::Image>(problems, PictureChild, "an Image (picture)");
    CheckInjuryChildren<Platform::ParticleEffect>(problems, ParticlesChild, "a ParticleEffect");
}

}  // namespace Common::MainStage::Item::Base
