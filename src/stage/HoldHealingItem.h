#pragma once
// The healing base of tools that heal an injury while the player keeps them over it (eye drops,
// ice, creme, rasp, spray, laser). While the tool's contact area overlaps an injury of its list,
// the injury's picture fades to alpha 0.2 over healingTime seconds; then the injury is healed:
// its particles play, it leaves the list and is destroyed 1 s later. A tool taken away early
// remembers the progress reached on that injury, and the next hold continues from there.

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
    // Progress of the injury being healed now (may end slightly above 1).
    float _currentInjuryHealingProgress = 0;
    Platform::RoutineHandle _healingProcess;
    // At most one record per injury.
    std::vector<NotCompletelyHealedInjury> _notCompletelyHealedInjuries;
    // The finishing routine has been started; it starts only once.
    bool _allInjuriesAlreadyHealed = false;
    // The injury the running heal routine treats.
    Platform::Ref<Platform::SceneObject> _healingInjury;

public:
    // A healed injury's picture ends at this alpha.
    static constexpr float HealedAlpha = 0.2f;

    // Base set-up, then an empty record list.
    void SetUp() override;

    // --- operations added after those of HealingItem, in their fixed order ---

    // A contact began: an injury of the list gets its indicator hidden and starts healing.
    virtual void HandleContactBegins(Platform::SceneObject& other);
    // A contact ended: an injury of the list that is not healed yet shows its indicator again
    // and the tool's indicators hide. When it is the injury being healed, the tool's stop steps
    // run, the looped sound stops, the heal stops and its progress is remembered; leaving an
    // injury that waits while another one heals under the tool stops nothing.
    virtual void HandleContactEnds(Platform::SceneObject& other);
    // Particles, "SmallParticle", out of the list, the finishing routine once the list is empty,
    // destroyed 1 s later. Tools extend it and call this one.
    virtual void RemoveHealedInjury(Platform::SceneObject& healedInjury);
    // The tool's own stop steps (its sound, animation, particles) for the heal under it. Runs
    // when the injury being healed is left, when its heal ends without healing it (the injury
    // left the list or went), and when it heals, just before RemoveHealedInjury. The base has
    // none.
    virtual void StopHealingEffects() {}

    // The progress of the heal running now (or of the last one).
    float CurrentInjuryHealingProgress() const { return _currentInjuryHealingProgress; }
    // The progress remembered for an injury, 0 when there is none.
    float RememberedProgress(const Platform::SceneObject& injury) const;
    bool IsHealing() const;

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
    // Stops the running heal; with `remember`, its progress is kept for its injury.
    void StopHealing(bool remember);
    // The heal routine's end: no heal runs any more.
    void ForgetHeal();
};

}  // namespace Common::MainStage::Item::Base
