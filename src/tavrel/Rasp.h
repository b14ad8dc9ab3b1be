#pragma once
// The rasp: held on a callus until it fades ("RaspActive" and the looped "RaspSound"
// meanwhile); the callus leaves the hand 1 s after it heals.

#include "platform/core/Animation.h"
#include "tavrel/FadingHoldItem.h"

namespace Tavrel::Items {

class Rasp : public FadingHoldItem {
    CLINIC_COMPONENT(Rasp)
    Platform::Ref<Platform::AnimationController> _animator;

public:
    void SetUp() override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // The image on the callus itself.
    Platform::Image* FadingImageOf(Platform::SceneObject& injury) const override {
        return injury.GetComponent<Platform::Image>();
    }
    size_t HealParticlesChild() const override { return 0; }
    void StartEffect() override;
    void StopEffect() override;
    void HealedEffect() override;
};

}  // namespace Tavrel::Items
