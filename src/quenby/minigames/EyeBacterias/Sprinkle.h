#pragma once
// The sprinkler of the bacteria cleaning: a hold-to-heal tool. Held over one of its spots it
// sprays ("SprinklerActive", the looping "SpraySound", its spray particles) and the spot fades
// over healingTime seconds, keeping its progress when the sprinkler leaves early. After its last
// spot the sprinkler is marked done in the popup and counts one operation of the popup (never of
// the stage).
//
// A spot: child 0 its picture (which fades), whose child 0 is the burst particle effect and
// child 1 the indicator. The sprinkler: child 0 its picture's controller, child 1 the spray.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Particles.h"
#include "stage/HoldHealingItem.h"

namespace Quenby::Popups::MiniGames::EyeBacterias {
class EyeBacteriasManager;
}

namespace Quenby::Popups::MiniGames::EyeBacterias::Items {

class Sprinkle : public Common::MainStage::Item::Base::HoldHealingItem {
    CLINIC_COMPONENT(Sprinkle)
    Platform::Ref<EyeBacteriasManager> _eyeBacteriasManager;
    Platform::Ref<Platform::AnimationController> _animator;
    Platform::Ref<Platform::ParticleEffect> _sprayEffect;
    bool _finishing = false;

public:
    void SetUp() override;
    void ToggleInjuryIndicator(Platform::SceneObject& injury, bool state) override;
    // Finishes as every tool does, but the operation counts for the popup, not the stage.
    void ReportOperationFinished() override;

    void HandleContactBegins(Platform::SceneObject& other) override;
    // The spray stops once no spot fades under the sprinkler any more.
    void StopHealingEffects() override;
    void RemoveHealedInjury(Platform::SceneObject& healedInjury) override;

    void CheckLayout(std::vector<std::string>& problems) const override;

private:
    void StopSpraying();
};

}  // namespace Quenby::Popups::MiniGames::EyeBacterias::Items
