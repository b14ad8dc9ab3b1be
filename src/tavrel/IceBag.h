#pragma once
// The ice bag: rubbed over its injury (a bruise) until the picture is faint, as the rub base
// rubs; the injury's picture is the image on the injury itself and its particle effect is its
// child 0. A healed injury is forgotten at once, so a contact that goes on heals nothing again,
// and the tool finishes once: it goes back to the tray twice 0.5 s apart and then counts one
// operation. While held it fills the stage's tutorial hint.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "stage/RubHealingItem.h"

namespace Tavrel::Items {

class IceBag : public Common::MainStage::Item::Base::RubHealingItem {
    CLINIC_COMPONENT(IceBag)
public:
    std::shared_ptr<const Platform::Picture> tutorialImage;

private:
    bool _itemFinishedHealing = false;
    bool _finishingStarted = false;

public:
    void SetUp() override;
    void ShowInjuryIndicators() override;
    void HideInjuryIndicators() override;
    // An injury of the list becomes the one rubbed; any other object stops the rubbing.
    void HandleContactBegins(Platform::SceneObject& other) override;
    // Particles, sounds, out of the list, its contact area off, the finishing routine once.
    void RemoveHealedInjury(Platform::SceneObject& healedInjury) override;
    Platform::Routine ItemFinishedHealing() override;

    bool ItemFinished() const { return _itemFinishedHealing; }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;
};

}  // namespace Tavrel::Items
