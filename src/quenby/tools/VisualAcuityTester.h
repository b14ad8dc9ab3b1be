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
#include "quenby/tools/ParkingItem.h"

namespace Quenby::MainStage::Item {

class VisualAcuityTester : public ParkingItem {
    CLINIC_COMPONENT(VisualAcuityTester)
public:
    // The sight-test popup.
    Platform::Ref<Platform::PanelGroup> miniGamePopup;

private:
    // The device picture's controller (child 0), with "RendgenActive".
    Platform::Ref<Platform::AnimationController> _animator;

public:
    static constexpr size_t TesterIndicatorChild = 1;
    // Between arriving and opening the popup.
    static constexpr double WorkingSeconds = 1;

    // Takes the device's controller and lowers the first injury under a banner, then the base
    // set-up.
    void SetUp() override;
    // The sight test is over: the tester becomes draggable, glides home and is counted.
    void AllEyeGlassesFound();

    void VisitFields(Platform::FieldVisitor& v) override;
    // "AllEyeGlassesFound" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    // Adds the device picture's controller and the popup.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    size_t InjuryIndicatorChild() const override { return TesterIndicatorChild; }
    bool ParksOnlyWhileHeld() const override { return true; }
    // Works for 1 s with its contact area off, silently, then opens the popup.
    Platform::Routine ParkedSteps() override;
};

}  // namespace Quenby::MainStage::Item
