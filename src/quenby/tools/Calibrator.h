#pragma once
// The eye calibrator. Carried onto its target on the patient's eye (only a contact while it is
// held counts), it parks there, works ("RendgenActive") with "CalibrateItem" and opens the
// eye-calibration popup 1 s later. It stays parked until the popup reports success
// (EyeVisionCalibrated); then it glides home, is marked done and counts its operation.

#include "quenby/tools/PopupTool.h"

namespace Quenby::MainStage::Item {

class Calibrator : public PopupTool {
    CLINIC_COMPONENT(Calibrator)
public:
    // The eye calibration is done: the tool finishes (home at once, done mark 0.5 s later, one
    // operation).
    void EyeVisionCalibrated() { PopupReported(); }

    // "EyeVisionCalibrated" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override {
        PopupTool::VisitOperations(v);
        Platform::Operation(v, "EyeVisionCalibrated", [this] { EyeVisionCalibrated(); });
    }

protected:
    const char* WorkingSound() const override { return "CalibrateItem"; }
};

}  // namespace Quenby::MainStage::Item
