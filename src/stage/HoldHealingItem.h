#pragma once
// The healing base of tools that heal an injury while the player keeps them over it (eye drops,
// ice, creme, rasp, spray, laser). While the tool's contact area overlaps an injury of its list,
// the injury's picture fades to alpha 0.2 over healingTime seconds; then the injury is healed:
// its particles play, it leaves the list and is destroyed 1 s later. A tool taken away early
// remembers the progress reached on that injury, and the next hold continues from there. Each
// injury keeps its own progress: a tool lying over two injuries of its list heals both at once.

#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "stage/HealingItem.h"

namespace Common::MainStage::Item::Base {

// The progress a hold reached on an injury before the tool left it.
struct NotCompletelyHealedInjury {
    Platform::Ref<Platform::SceneObject> injury;
    float healingProgress = 0;  // 0 to 1
};

class HoldHealingItem : public HealingItem {
    CLINIC_COMPONENT(HoldHealingItem)
public:
    // Seconds of continuous contact that heal one injury from no progress.
    float healingTime = 1;
    // Read by tools with their own particle effect: play it while over an injury.
    bool itemParticlePlayWhenOverItem = false;

private:
    // A heal running now: one per injury under the tool.
    struct Heal {
        Platform::Ref<Platform::SceneObject> injury;
        Platform::RoutineHandle routine;
    };

    // Progress of the heal that stepped last (may end slightly above 1).
    float _currentInjuryHealingProgress = 0;
    std::vector<Heal> _heals;
    // The progress of each injury a heal has touched, kept up to date while it heals; at most one
    // record per injury.
    std::vector<NotCompletelyHealedInjury> _notCompletelyHealedInjuries;
    // The finishing routine has been started; it starts only once.
    bool _allInjuriesAlreadyHealed = false;

public:
    // A healed injury's picture ends at this alpha.
    static constexpr float HealedAlpha = 0.2f;

    // Base set-up, then an empty record list.
    void SetUp() override;

    // --- operations added after those of HealingItem, in their fixed order ---

    // A contact began: an injury of the list gets its indicator hidden and starts healing from
    // its own progress (a heal already running on it goes on).
    virtual void HandleContactBegins(Platform::SceneObject& other);
    // A contact ended: an injury of the list that is not healed yet shows its indicator again,
    // its heal stops with its progress remembered, and the tool's indicators hide. When no other
    // injury heals under the tool any more, the tool's stop steps run and the looped sound stops.
    virtual void HandleContactEnds(Platform::SceneObject& other);
    // Particles, "SmallParticle", out of the list, the finishing routine once the list is empty,
    // destroyed 1 s later. Tools extend it and call this one.
    virtual void RemoveHealedInjury(Platform::SceneObject& healedInjury);
    // The tool's own stop steps (its sound, animation, particles) once nothing heals under it
    // any more: the last injury being healed was left, its heal ended without healing it (the
    // injury left the list or went), or it healed (just before RemoveHealedInjury). The base has
    // none.
    virtual void StopHealingEffects() {}

    // The progress of the heal that stepped last.
    float CurrentInjuryHealingProgress() const { return _currentInjuryHealingProgress; }
    // The progress reached on an injury (kept while it heals), 0 when there is none.
    float RememberedProgress(const Platform::SceneObject& injury) const;
    // Some injury heals under the tool now.
    bool IsHealing() const;
    // `injury` heals under the tool now.
    bool IsHealing(const Platform::SceneObject& injury) const;
    // The injuries healing under the tool now (transient, do not store).
    std::vector<Platform::SceneObject*> HealingInjuries() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // Adds the contact areas and each injury's picture and particle effect.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
    void ContactEnds(Platform::SceneObject& other) override;

private:
    // One step per frame until the injury's progress reaches 1.
    Platform::Routine HealRoutine(Platform::Ref<Platform::SceneObject> injury);
    void RememberProgress(Platform::SceneObject& injury, float progress);
    void ForgetProgress(const Platform::SceneObject& injury);
    // Stops `injury`'s heal; true when one was running.
    bool StopHeal(const Platform::SceneObject& injury);
    // Forgets `injury`'s heal entry without stopping its routine (the routine's own end), and
    // the entries of routines that no longer run.
    void ForgetHeal(const Platform::SceneObject* injury);
};

}  // namespace Common::MainStage::Item::Base
