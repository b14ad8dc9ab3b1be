#pragma once
// One tappable bacterium of the bacteria cleaning. The first tap bursts it (its child 0 plays
// "ExplosionAnimation", "BoneMatchedSound") and tells the popup's manager, found two levels up;
// later taps are ignored.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ui.h"

namespace Quenby::Popups::MiniGames::EyeBacterias {

class EyeBacteriasManager;

class Bacteria : public Platform::Component, public Platform::PointerPressedHandler {
    CLINIC_COMPONENT(Bacteria)
    bool _alreadyClickedOnBacteria = false;
    Platform::Ref<EyeBacteriasManager> _eyeBacteriasManagerScript;

public:
    void OnPointerPressed(const Platform::PointerEvent& e) override;
    bool AlreadyClicked() const { return _alreadyClickedOnBacteria; }

    // A manager two levels up and an animated child 0.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
};

}  // namespace Quenby::Popups::MiniGames::EyeBacterias
