#pragma once
// The magnifying glass: touching one of the patient's two eyes (held or not) opens that eye's
// bacteria-cleaning popup. The eyes stay in its list and show no indicators; the glass finishes,
// and counts its one operation, once both eyes' popups have been completed. From then on it
// opens no popup.

#include <string>
#include <vector>

#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Quenby::MainStage::Item {

class MagnifyingGlass : public Common::MainStage::Item::Base::HealingItem {
    CLINIC_COMPONENT(MagnifyingGlass)
public:
    // The bacteria popup of the eye at index 0 of injuriesToMaintain, and of the eye at index 1.
    Platform::Ref<Platform::PanelGroup> leftEyeMiniGame;
    Platform::Ref<Platform::PanelGroup> rightEyeMiniGame;

private:
    // Eye popups still to be completed.
    int _operationsToBeDone = 2;

public:
    // The eyes show no indicators.
    void ShowInjuryIndicators() override {}
    void HideInjuryIndicators() override {}

    // An eye's popup has been completed (the bacteria cleaning calls it once per completion);
    // after the second the glass finishes.
    void EyeHealed();
    int OperationsToBeDone() const { return _operationsToBeDone; }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "EyeHealed" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    // The drag, the done mark, the contact areas, the two eyes and their popups.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
};

}  // namespace Quenby::MainStage::Item
