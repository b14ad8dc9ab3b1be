/*
 * Glides a device onto the injury it touches, then runs the subclass's ParkedSteps. ContactBegins
 * filters the touch and starts a single routine, whose handle answers IsParking. HandingBack is a
 * second guard that blocks contacts during the return, until HandBackUntilHome clears it. Apart
 * from that, the code can shift the first injury to make room for a banner.
 */
#include "quenby/tools/ParkingItem.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "platform/core/Animation.h"
#include "platform/core/World.h"

namespace Quenby::MainStage::Item {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::ChildOf;
using Platform::MoveTowards;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Vec2;
using Platform::Vec3;

// ---------------------------------------------------------------------------------------------
// Indicators

void ParkingItem::ToggleInjuryIndicator(SceneObject& injury, bool state) {
    if (SceneObject* indicator = ChildOf(&injury, InjuryIndicatorChild()))
        indicator->SetActive(state);
}

// ---------------------------------------------------------------------------------------------
// Parking

void ParkingItem::ContactBegins(SceneObject& other) {
    // A contact let through during a glide, a return or the finish would start another routine
    // moving the same object.
    if (!IsInjuryToMaintain(other) || IsParking() || HandingBack || IsFinishing() || ItemDone())
        return;
    ItemDrag* drag = ItemDragScript.Get();
    if (ParksOnlyWhileHeld() && !(drag && drag->isHoldingItem))
        return;  // sliding over the target on the way home does not count
    _parking = StartRoutine(MoveToTargetPosition(&other));
}

Routine ParkingItem::HandBackUntilHome() {
    // Looks once per frame. A missing drag ends the wait too, so the flag is not left set for a
    // device that cannot report its return.
    for (;;) {
        ItemDrag* drag = ItemDragScript.Get();
        if (!drag || drag->isHoldingItem || !drag->ItemReleased())
            break;
        co_await Platform::NextFrame{};
    }
    HandingBack = false;
}

// MoveToTargetPosition awaits ParkedSteps, so this stays true while the device does its work on
// the target, not just during the glide.
bool ParkingItem::IsParking() const {
    return _parking && GetWorld().Routines().IsRunning(_parking);
}

Vec2 ParkingItem::GoalFor(const SceneObject& target) const {
    // A target at (300, 50) and a parent at (100, 20) give the goal (200, 30). A device without a
    // parent uses the target's position unchanged.
    Vec3 parent = Object().Parent() ? Object().Parent()->LocalPosition() : Vec3{};
    Vec3 place = target.LocalPosition();
    return {place.x - parent.x, place.y - parent.y};
}

Routine ParkingItem::MoveToTargetPosition(Platform::Ref<SceneObject> target) {
    // Out of the player's hand: the device neither follows the pointer nor glides home.
    if (ItemDrag* drag = ItemDragScript.Get()) {
        drag->returnToStartPosition = false;
        drag->isHoldingItem = true;
        HideInjuryIndicators();
        drag->SetEnabled(false);
    }
    for (;;) {
        const SceneObject* goalObject = target.Get();
        if (!goalObject)
            co_return;  // the target went away: the device stays where it is
        Vec2 goal = GoalFor(*goalObject);
        Vec3 here = Object().LocalPosition();
        // Depth is left out of this distance, and the final placement sets it to 0. From 2000
        // units away at depth 0, the first step covers 1600 and the second the remaining 400; the
        // third pass then measures 0 and ends the glide.
        if ((here.XY() - goal).Length() <= ArrivalDistance) {
            Object().SetLocalPosition({goal.x, goal.y, 0});
            break;
        }
        Object().SetLocalPosition(MoveTowards(here, {goal.x, goal.y, 0}, MaxStep));
        co_await Platform::WaitSeconds{StepSeconds};
    }
    co_await ParkedSteps();
}

// ---------------------------------------------------------------------------------------------
// The banner's room

int ParkingItem::BannerOffset(int screenHeight) {
    if (screenHeight <= 0)
        return 0;
    // This reduces to 42000 / H, so a taller screen gets a smaller shift: 1920 pixels give 21.875,
    // which becomes 22.
    float v = ((100.0f / static_cast<float>(screenHeight)) * 30.0f / 100.0f) * 1400.0f;
    return static_cast<int>(std::nearbyint(v));  // the default rounding: halves to even
}

void ParkingItem::LowerFirstInjuryForBanner() {
    const Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get();
    if (!ads || !ads->isBannerShown || injuriesToMaintain.empty())
        return;
    SceneObject* first = injuriesToMaintain.front().Get();
    int offset = BannerOffset(GetWorld().GetScreen().height);
    if (!first || offset == 0)
        return;
    // The shift starts from the current position, so repeated calls add up: two calls with an
    // offset of 22 lower the injury by 44.
    Vec3 p = first->LocalPosition();
    first->SetLocalPosition({p.x, p.y - static_cast<float>(offset), 0});
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void ParkingItem::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    if (const SceneObject* mark = itemFinishedHealingMark.Get();
        mark && !mark->GetComponent<Platform::AnimationController>())
        problems.push_back(
            "itemFinishedHealingMark has no AnimationController (\"ItemDoneAnimation\")");
    // Asks the same virtual method as ToggleInjuryIndicator, so the check covers the very child
    // that will be switched.
    const size_t indicator = InjuryIndicatorChild();
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
        const SceneObject* injury = injuriesToMaintain[i].Get();
        if (!injury)
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
        else if (!ChildOf(injury, indicator))
            problems.push_back("injury \"" + injury->Path() + "\" has no child " +
                               std::to_string(indicator) + " (indicator)");
    }
    CheckContactAreas(problems);
}

}  // namespace Quenby::MainStage::Item
