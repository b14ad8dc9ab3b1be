#pragma once
// The sprinkle: held on a bite until it fades ("SprinklerActive", the looped "SpraySound" and its
// spray meanwhile). Only leaving a bite of its list stops the spraying. A sprayed bite stays on
// the hand, faded, and passes to the bandage's list.

#include "platform/core/Animation.h"
#include "platform/core/Particles.h"
#include "tavrel/FadingHoldItem.h"

namespace Tavrel::Items {

class Bandage;

class Sprinkle : public FadingHoldItem {
    CLINIC_COMPONENT(Sprinkle)
public:
    // The bandage tool that dresses the sprayed bites.
    Platform::Ref<Platform::SceneObject> bandageItem;

private:
    Platform::Ref<Platform::AnimationController> _animator;  // its child 0
    Platform::Ref<Platform::ParticleEffect> _sprayEffect;    // its child 1
    Platform::Ref<Bandage> _bandageItemScript;

public:
    void SetUp() override;
    Platform::AnimationController* Animator() const { return _animator.Get(); }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // The bite's child 0, child 0.
    Platform::Image* FadingImageOf(Platform::SceneObject& injury) const override;
    size_t HealParticlesChild() const override { return 1; }
    void StartEffect() override;
    void StopEffect() override;
    void HealedEffect() override;
    // Into the bandage's list.
    void HandOver(Platform::SceneObject& healedInjury) override;
    bool ContinuesOnlyWithListed() const override { return true; }
    bool EndsOnlyWithListed() const override { return true; }
};

}  // namespace Tavrel::Items
