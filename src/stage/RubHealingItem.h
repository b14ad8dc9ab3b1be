#pragma once
// The healing base of tools that clean an injury by rubbing it (the towel, the tweezers with
// cotton wool, the ice bag). While the tool's contact area overlaps one of its injuries and the
// pointer moves right or up, the injury's picture loses alpha at 1 / healingTime per second;
// below alpha 0.3 the injury is healed. The picture's alpha is the progress, so an interrupted
// rub continues from where it stopped.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Common::MainStage::Item::Base {

class RubHealingItem : public HealingItem {
    CLINIC_COMPONENT(RubHealingItem)
public:
    // Scale of the rubbing time: the picture's alpha falls by 1 / healingTime per second.
    float healingTime = 1;

protected:
    // 1 / healingTime, from set-up.
    float HealingRate = 1;
    // The object last touched is one of this tool's injuries.
    bool DoesThisItemHealsThisInjury = false;
    // The injury being rubbed, its contact area and its picture (child 0).
    Platform::Ref<Platform::SceneObject> CurrentlyHealingInjury;
    Platform::Ref<Platform::ContactArea> CurrentlyHealingInjuryContactArea;
    Platform::Ref<Platform::Image> CurrentlyHealingInjuryImage;
    // The tool's own effect, on its child "ParticleHolder".
    Platform::Ref<Platform::ParticleEffect> ItemParticles;

private:
    // The finishing routine has been started; it starts only once.
    bool _allInjuriesAlreadyHealed = false;

public:
    // Below this alpha an injury is healed.
    static constexpr float HealedAlpha = 0.3f;
    // Axis movement per frame that counts as rubbing.
    static constexpr float RubThreshold = 0.02f;
    static constexpr std::string_view ParticleHolderName = "ParticleHolder";

    // Base set-up, then the healing rate and the tool's particle effect.
    void SetUp() override;

    // --- operations added after those of HealingItem, in their fixed order ---

    // A contact began: an injury of the list becomes the one rubbed and is drawn on top of its
    // siblings' group. Any other object clears the flag but keeps the stored injury.
    virtual void HandleContactBegins(Platform::SceneObject& other);
    // A contact with an injury of the list ended: "Healing Canceled!", the rub stops, the
    // looped sound stops. The reached transparency stays.
    virtual void HandleContactEnds(Platform::SceneObject& other);
    // Each physics step for every object the tool overlaps: one rubbing step.
    virtual void HandleContactContinues(Platform::SceneObject& other);
    // Particles, "SmallParticle", out of the list, the tool's particles stopped, the finishing
    // routine once the list is empty, destroyed 1 s later. The ice bag extends it.
    virtual void RemoveHealedInjury(Platform::SceneObject& healedInjury);

    // The pointer moved this frame by more than 0.02 right on "Mouse X" or up on "Mouse Y".
    bool IsItemRubbedOverInjury() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // Adds the tool's contact area and particles, and each injury's picture, particle effect
    // and contact area.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
    void ContactEnds(Platform::SceneObject& other) override;
    void ContactContinues(Platform::SceneObject& other) override;

private:
    void ForgetCurrentInjury();
};

}  // namespace Common::MainStage::Item::Base
