#pragma once
// The ice: a hold-to-heal tool. It plays "IceMelting" when it arrives on an injury of its list
// and, when itemParticlePlayWhenOverItem is set, its own particle effect (child
// "ParticleHolder") while the injury it heals stays under it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Particles.h"
#include "stage/HoldHealingItem.h"

namespace Quenby::MainStage::Item {

class Ice : public Common::MainStage::Item::Base::HoldHealingItem {
    CLINIC_COMPONENT(Ice)
    Platform::Ref<Platform::ParticleEffect> _iceEffect;

public:
    static constexpr std::string_view ParticleHolderName = "ParticleHolder";

    void SetUp() override;
    void HandleContactBegins(Platform::SceneObject& other) override;
    // The effect stops with the heal under the ice (left, ended or healed).
    void StopHealingEffects() override;

    // Adds the ice's particle effect.
    void CheckLayout(std::vector<std::string>& problems) const override;
};

}  // namespace Quenby::MainStage::Item
