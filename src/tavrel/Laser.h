#pragma once
// The laser: held on a hole until it fades ("LaserSound" once and its beam while on it); the
// hole leaves the hand 1 s after it heals. Pressing the laser plays "LaserActive" on its
// controller, releasing it "LaserUnactive".

#include "platform/core/Animation.h"
#include "platform/core/Particles.h"
#include "tavrel/FadingHoldItem.h"

namespace Tavrel::Items {

class Laser : public FadingHoldItem {
    CLINIC_COMPONENT(Laser)
    Platform::Ref<Platform::AnimationController> _animator;  // its child 0
    Platform::Ref<Platform::ParticleEffect> _beamEffect;     // its child 1

public:
    void SetUp() override;
    void HandlePointerPressed(const Platform::PointerEvent& e) override;
    void HandlePointerReleased(const Platform::PointerEvent& e) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    Platform::Image* FadingImageOf(Platform::SceneObject& injury) const override {
        return injury.GetComponent<Platform::Image>();
    }
    size_t HealParticlesChild() const override { return 0; }
    void StartEffect() override;
    void StopEffect() override;
    bool ContinuesOnlyWithListed() const override { return true; }
};

}  // namespace Tavrel::Items
