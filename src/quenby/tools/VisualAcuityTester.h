#pragma once
// The eye-chart tester that starts the sight test. Carried onto its target on the patient, it is
// taken out of the hand, glides onto the target by itself in steps of 0.02 s, plays its working
// animation silently and 1 s later opens the sight-test popup. It stays parked until the popup
// reports that the right glasses were found (AllEyeGlassesFound); then it glides home and
// finishes as every tool does.
//
// Its injuries carry their indicator as child 1. When a banner advert is shown, the first injury
// is lowered at set-up so the banner does not cover it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Quenby::MainStage::Item {

class VisualAcuityTester : public Common::MainStage::Item::Base::HealingItem {
    CLINIC_COMPONENT(VisualAcuityTester)
public:
    // The sight-test popup.
    Platform::Ref<Platform::PanelGroup> miniGamePopup;

private:
    // The device picture's controller (child 0), with "RendgenActive".
    Platform::Ref<Platform::AnimationController> _animator;
    Platform::RoutineHandle _parking;

public:
    static constexpr size_t TesterIndicatorChild = 1;
    // Parking: the longest step, its period, and how close counts as arrived (canvas units, s).
    static constexpr float ParkingStep = 1600;
    static constexpr double ParkingStepSeconds = 0.02;
    static constexpr float ParkingArrivedDistance = 10;
    // Between arriving and opening the popup.
    static constexpr double WorkingSeconds = 1;

    // The downward shift (canvas units) of the first injury under a banner on a screen
    // `screenHeight` pixels high; 0 for a height of 0 or below.
    static int BannerOffset(int screenHeight);

    // Takes the device's controller and lowers the first injury under a banner, then the base
    // set-up.
    void SetUp() override;
    // As the base, on child 1 of each injury.
    void ShowInjuryIndicators() override;
    void HideInjuryIndicators() override;

    // Glides onto `target` and opens the popup; a routine of the tester.
    Platform::Routine MoveVisualAcuityTesterToTargetPosition(
        Platform::Ref<Platform::SceneObject> target);
    // The sight test is over: the tester becomes draggable, glides home and is counted.
    void AllEyeGlassesFound();
    bool IsParking() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "AllEyeGlassesFound" and those of the base.
    bool InvokeOperation(std::string_view operation,
                         const Platform::ActionArgument& argument) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;

private:
    void SetIndicators(bool shown);
    void ApplyBannerOffset();
};

}  // namespace Quenby::MainStage::Item
