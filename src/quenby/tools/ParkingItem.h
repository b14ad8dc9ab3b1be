#pragma once
// The base of the examination devices that park themselves on their target (the X-ray, the
// calibrator). A touch on the target takes the device out of the player's hand; it glides onto
// the target by itself, in steps of at most 1600 units every 0.02 s, measuring the goal afresh
// each step so that a moving target is followed, and lands exactly on it with depth 0. What the
// device does once it is there is its own business (ParkedSteps).
//
// The injuries of these devices carry their indicator as another child than the usual 2
// (InjuryIndicatorChild). The devices that sit on an eye also lower their first injury when a
// banner advert is on screen (LowerFirstInjuryForBanner).

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "stage/HealingItem.h"

namespace Quenby::MainStage::Item {

class ParkingItem : public Common::MainStage::Item::Base::HealingItem {
public:
    // Within this distance (canvas units, in the plane) the device is put exactly on the goal.
    static constexpr float ArrivalDistance = 10;
    // The longest step of the glide (canvas units, depth included), one every StepSeconds.
    static constexpr float MaxStep = 1600;
    static constexpr double StepSeconds = 0.02;

    // The indicator is the injury's InjuryIndicatorChild.
    void ToggleInjuryIndicator(Platform::SceneObject& injury, bool state) override;

    // Takes the device out of the hand and glides it onto `target`, then runs ParkedSteps. A
    // routine of the device.
    Platform::Routine MoveToTargetPosition(Platform::Ref<Platform::SceneObject> target);
    bool IsParking() const;

    // The banner's room above the target, in canvas units, for a screen `screenHeight` pixels
    // high: ((100 / H) × 30 / 100) × 1400 rounded half to even; 0 for a height of 0 or below.
    static int BannerOffset(int screenHeight);

    // The drag and done mark as the base, then each injury's indicator child.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Which child of an injury is its indicator.
    virtual size_t InjuryIndicatorChild() const { return 0; }
    // A contact starts the parking only while the player holds the device.
    virtual bool ParksOnlyWhileHeld() const = 0;
    // What the device does once it sits exactly on its goal.
    virtual Platform::Routine ParkedSteps() = 0;

    // With a banner on screen, the first injury of the list moves down by BannerOffset (its depth
    // becomes 0). Nothing without a banner, on a screen of no height or with no injury.
    void LowerFirstInjuryForBanner();

    // An injury of the list touched: the parking starts (once at a time, and never while the
    // device hands itself back).
    void ContactBegins(Platform::SceneObject& other) override;

    // The device is on its way back from its target (or finished): a touch on the target on the
    // way does not park it again. Set by the hand-back; HandBackUntilHome clears it.
    bool HandingBack = false;
    // Clears HandingBack once the device is home or in the player's hand again.
    Platform::Routine HandBackUntilHome();

private:
    // The target's place in the frame of the device's parent (both parents side by side in one
    // container without scale or rotation).
    Platform::Vec2 GoalFor(const Platform::SceneObject& target) const;

    Platform::RoutineHandle _parking;
};

}  // namespace Quenby::MainStage::Item
