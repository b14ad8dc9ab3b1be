#pragma once
// The base of the examination devices that park on the patient, work for a moment and open a
// mini-game popup, then wait there until the popup reports (the calibrator, the eye-chart
// tester). Parked, the device plays "RendgenActive" on its picture (child 0), switches its own
// contact area off so that nothing starts it a second time, and opens its popup WorkSeconds
// later; the popup's report (PopupReported, under each device's own operation name) makes it
// draggable again and finishes it as every tool finishes: home, done mark, one operation.
// With a banner advert on screen the device's first injury starts lower, to leave the banner
// room.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "quenby/tools/ParkingItem.h"

namespace Quenby::MainStage::Item {

class PopupTool : public ParkingItem {
public:
    // The mini-game the device opens.
    Platform::Ref<Platform::PanelGroup> miniGamePopup;

    // Between arriving on the target and opening the popup, in seconds.
    static constexpr double WorkSeconds = 1;

    // The base set-up, the device picture's controller, then the banner offset of the target.
    void SetUp() override;
    void VisitFields(Platform::FieldVisitor& v) override;
    // Adds the device picture's controller and the popup.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    bool ParksOnlyWhileHeld() const override { return true; }
    // The sound the device makes as it starts working, or nullptr for none.
    virtual const char* WorkingSound() const { return nullptr; }
    // Works for WorkSeconds with its contact area off, then opens the popup.
    Platform::Routine ParkedSteps() override;
    // The popup reported success: the drag comes back on and the tool finishes (its first step
    // drops the tool at once, so the re-enabled drag never follows the pointer).
    void PopupReported();

private:
    // The device picture's controller (child 0): "RendgenActive".
    Platform::Ref<Platform::AnimationController> _animator;
};

}  // namespace Quenby::MainStage::Item
