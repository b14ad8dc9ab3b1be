#pragma once
// The eye drops: a hold-to-heal tool. While over an injury of its list the dropper (child 0)
// works with "EyeDropsActive" and the looping sound "EyeDrops" plays; taken away or done, the
// dropper freezes and the sound stops. Both follow the injury being healed: leaving another
// injury of the list while one heals under the drops changes neither.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "stage/HoldHealingItem.h"

namespace Quenby::MainStage::Item {

class EyeDrops : public Common::MainStage::Item::Base::HoldHealingItem {
    CLINIC_COMPONENT(EyeDrops)
    // The dropper's controller (child 0), enabled only while the dropper works.
    Platform::Ref<Platform::AnimationController> _animator;

public:
    void SetUp() override;
    void HandleContactBegins(Platform::SceneObject& other) override;
    // The dropper freezes and the sound stops with the heal under the drops.
    void StopHealingEffects() override;

    // Adds the dropper's controller.
    void CheckLayout(std::vector<std::string>& problems) const override;
};

}  // namespace Quenby::MainStage::Item
