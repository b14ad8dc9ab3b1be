#pragma once
// The eye calibrator. Carried onto its target on the patient's eye (only a contact while it is
// held counts), it parks there, works ("RendgenActive") with "CalibrateItem", switches its own
// contact area off and opens the eye-calibration popup 1 s later. It stays parked until the
// popup reports success (EyeVisionCalibrated); then it glides home, is marked done and counts its
// operation. With a banner advert on screen its target starts lower, to leave the banner room.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Ui.h"
#include "quenby/tools/ParkingItem.h"

namespace Quenby::MainStage::Item {

class Calibrator : public ParkingItem {
    CLINIC_COMPONENT(Calibrator)
public:
    // The eye-calibration popup.
    Platform::Ref<Platform::PanelGroup> miniGamePopup;

private:
    // The device picture's controller (child 0): "RendgenActive".
    Platform::Ref<Platform::AnimationController> _animator;

public:
    static constexpr double WorkSeconds = 1;

    // The base set-up, the device picture's controller, then the banner offset of the target.
    void SetUp() override;
    // The eye calibration is done: the drag comes back on and the tool finishes (home at once,
    // done mark 0.5 s later, one operation).
    void EyeVisionCalibrated();

    void VisitFields(Platform::FieldVisitor& v) override;
    // "EyeVisionCalibrated" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    // Adds the device picture's controller and the popup.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    bool ParksOnlyWhileHeld() const override { return true; }
    // Works for 1 s with its contact area off, then opens the popup.
    Platform::Routine ParkedSteps() override;
};

}  // namespace Quenby::MainStage::Item
