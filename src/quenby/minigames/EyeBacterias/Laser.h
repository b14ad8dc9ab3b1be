#pragma once
// The laser of the bacteria cleaning. Held over one of its spots it beams ("LaserSound", its
// beam particles) and the spot's picture shrinks by a third of its size per second; at 0.3 of
// its size the spot bursts and goes. After its last spot the laser is marked done in the popup
// and counts one operation of the popup (never of the stage).
//
// A spot: child 0 its picture (which shrinks), whose child 0 is the burst particle effect;
// child 1 the indicator shown while the laser is held. The laser: child 0 its picture's
// controller ("LaserActive", "LaserUnactive"), child 1 the beam particle effect.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Particles.h"
#include "stage/HealingItem.h"

namespace Quenby::Popups::MiniGames::EyeBacterias {
class EyeBacteriasManager;
}

namespace Quenby::Popups::MiniGames::EyeBacterias::Items {

class Laser : public Common::MainStage::Item::Base::HealingItem {
    CLINIC_COMPONENT(Laser)
    Platform::Ref<EyeBacteriasManager> _eyeBacteriasManager;
    Platform::Ref<Platform::AnimationController> _animator;
    Platform::Ref<Platform::ParticleEffect> _beamEffect;
    bool _finishing = false;

public:
    // A spot shrinks until its picture's x scale is at most this.
    static constexpr float ClearedScale = 0.3f;
    // Scale lost per second of contact.
    static constexpr float ShrinkPerSecond = 1.0f / 3;
    static constexpr size_t SpotIndicatorChild = 1;

    void SetUp() override;
    // The base's indicators, then "LaserActive" / "LaserUnactive".
    void HandlePointerPressed(const Platform::PointerEvent& e) override;
    void HandlePointerReleased(const Platform::PointerEvent& e) override;
    void ToggleInjuryIndicator(Platform::SceneObject& injury, bool state) override;
    // Finishes as every tool does (dropped, the done mark 0.5 s later, drag off), but its
    // controller goes off and the operation counts for the popup, not the stage.
    void ReportOperationFinished() override;

    // --- added after those of HealingItem ---
    virtual void HandleContactBegins(Platform::SceneObject& other);
    virtual void HandleContactEnds(Platform::SceneObject& other);
    // One physics step of contact with a spot: shrinks it, or clears it once small enough.
    virtual void HandleContactContinues(Platform::SceneObject& other);
    // The spot bursts ("SmallParticle"), leaves the list and is destroyed 1 s later.
    virtual void RemoveHealedInjury(Platform::SceneObject& target);

    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override { HandleContactBegins(other); }
    void ContactContinues(Platform::SceneObject& other) override { HandleContactContinues(other); }
    void ContactEnds(Platform::SceneObject& other) override { HandleContactEnds(other); }

private:
    void StopBeam();
};

}  // namespace Quenby::Popups::MiniGames::EyeBacterias::Items
