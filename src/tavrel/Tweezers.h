#pragma once
// The tweezers: pull out thorns. Touching a thorn plays "ThornActive" on it and
// "TweezersSound"; the tweezers vanish for 1.76 s (let go meanwhile they stay where they are),
// then the thorn leaves the hand with its particles and the tweezers go back to the tray and
// count one operation 0.5 s later. Every pulled thorn counts.

#include "platform/core/Ui.h"
#include "tavrel/DressingItem.h"

namespace Tavrel::Items {

class Tweezers : public DressingItem {
    CLINIC_COMPONENT(Tweezers)
    // The tweezers' own panel group, to make them invisible.
    Platform::Ref<Platform::PanelGroup> _panelGroup;

public:
    static constexpr double PullSeconds = 1.76;

    void SetUp() override;
    // The pulling routine for one thorn.
    Platform::Routine DisableItemUntilAnimationEnds(
        Platform::Ref<Platform::SceneObject> healedInjury);
    // Particles, sounds stopped, "SmallParticle", out of the list, gone 1 s later.
    void RemoveHealedInjury(Platform::SceneObject& healedInjury);
    // Sets the finished flag, sends the tweezers back, 0.5 s later counts one operation.
    Platform::Routine ItemFinishedHealing() override;

    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void HandleContactBegins(Platform::SceneObject& other) override;
};

}  // namespace Tavrel::Items
