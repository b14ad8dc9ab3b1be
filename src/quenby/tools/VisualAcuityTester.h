#pragma once
// The eye-chart tester that starts the sight test. Carried onto its target on the patient, it is
// taken out of the hand, glides onto the target by itself in steps of 0.02 s, plays its working
// animation silently and 1 s later opens the sight-test popup. It stays parked until the popup
// reports that the right glasses were found (AllEyeGlassesFound); then it glides home and
// finishes as every tool does.
//
// Its injuries carry their indicator as child 1.

#include <cstddef>

#include "quenby/tools/PopupTool.h"

namespace Quenby::MainStage::Item {

class VisualAcuityTester : public PopupTool {
    CLINIC_COMPONENT(VisualAcuityTester)
public:
    static constexpr size_t TesterIndicatorChild = 1;

    // The sight test is over: the tester becomes draggable, glides home and is counted.
    void AllEyeGlassesFound() { PopupReported(); }

    // "AllEyeGlassesFound" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override {
        PopupTool::VisitOperations(v);
        Platform::Operation(v, "AllEyeGlassesFound", [this] { AllEyeGlassesFound(); });
    }

protected:
    size_t InjuryIndicatorChild() const override { return TesterIndicatorChild; }
};

}  // namespace Quenby::MainStage::Item
