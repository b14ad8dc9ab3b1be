#include "quenby/tools/VisualAcuityTester.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Vec3;

// ---------------------------------------------------------------------------------------------
// Set-up

int VisualAcuityTester::BannerOffset(int screenHeight) {
    if (screenHeight <= 0)
        return 0;  // no screen to measure: nothing is moved
    // In single precision, rounded to the nearest, halves to even (the default rounding mode).
    const float v = ((100.0f / static_cast<float>(screenHeight)) * 30.0f / 100.0f) * 1400.0f;
    return static_cast<int>(std::nearbyint(v));
}

void VisualAcuityTester::SetUp() {
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    ApplyBannerOffset();
    HealingItem::SetUp();
}

void VisualAcuityTester::ApplyBannerOffset() {
    const Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get();
    if (!ads || !ads->isBannerShown || injuriesToMaintain.empty())
        return;
    SceneObject* first = injuriesToMaintain.front().Get();
    const int offset = BannerOffset(GetWorld().GetScreen().height);
    if (!first || offset == 0)
        return;
    const Vec3 p = first->LocalPosition();
    first->SetLocalPosition({p.x, p.y - static_cast<float>(offset), 0});
}

// ---------------------------------------------------------------------------------------------
// Indicators

void VisualAcuityTester::ShowInjuryIndicators() {
    SetIndicators(true);
}

void VisualAcuityTester::HideInjuryIndicators() {
    SetIndicators(false);
}

void VisualAcuityTester::SetIndicators(bool shown) {
    const ItemDrag* drag = ItemDragScript.Get();
    if (!drag || !drag->Enabled())
        return;
    for (const auto& injury : injuriesToMaintain)
        if (SceneObject* indicator = Platform::ChildOf(injury.Get(), TesterIndicatorChild))
            indicator->SetActive(shown);
}

// ---------------------------------------------------------------------------------------------
// Parking and the popup

void VisualAcuityTester::ContactBegins(SceneObject& other) {
    const ItemDrag* drag = ItemDragScript.Get();
    if (!drag || !drag->isHoldingItem || !IsInjuryToMaintain(other) || IsParking())
        return;
    _parking = StartRoutine(MoveVisualAcuityTesterToTargetPosition(&other));
}

bool VisualAcuityTester::IsParking() const {
    return _parking && GetWorld().Routines().IsRunning(_parking);
}

Routine VisualAcuityTester::MoveVisualAcuityTesterToTargetPosition(
    Platform::Ref<SceneObject> target) {
    if (ItemDrag* drag = ItemDragScript.Get()) {
        drag->returnToStartPosition = false;
        drag->isHoldingItem = true;
        HideInjuryIndicators();
        drag->SetEnabled(false);
    }
    SceneObject& self = Object();
    Platform::Vec2 goal;
    for (;;) {
        if (!target)
            co_return;  // the target went away: the tester stays where it is
        // The target's place carried into the frame of the tester's parent (siblings in one
        // container without scale or rotation).
        const Vec3 parent = self.Parent() ? self.Parent()->LocalPosition() : Vec3{};
        const Vec3 at = target->LocalPosition();
        goal = {at.x - parent.x, at.y - parent.y};
        const Vec3 now = self.LocalPosition();
        const float d = (now.XY() - goal).Length();
        if (d <= ParkingArrivedDistance)
            break;
        const Vec3 to{goal.x, goal.y, 0};
        const float left = Platform::Distance(now, to);
        self.SetLocalPosition(left <= ParkingStep ? to : now + (to - now) * (ParkingStep / left));
        co_await Platform::WaitSeconds{ParkingStepSeconds};
    }
    self.SetLocalPosition({goal.x, goal.y, 0});
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("RendgenActive", 0, 0);
    if (auto* area = GetComponent<Platform::ContactArea>())
        area->SetEnabled(false);
    co_await Platform::WaitSeconds{WorkingSeconds};

    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    if (!stage) {
        Platform::Log::Warning(Where() + "no treatment stage, the sight test does not open");
        co_return;
    }
    stage->OpenPopup(miniGamePopup.Get());
}

void VisualAcuityTester::AllEyeGlassesFound() {
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->SetEnabled(true);
    StartRoutine(ItemFinishedHealing());
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void VisualAcuityTester::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "miniGamePopup", miniGamePopup);
}

bool VisualAcuityTester::InvokeOperation(std::string_view operation,
                                         const Platform::ActionArgument& argument) {
    if (operation == "AllEyeGlassesFound") {
        AllEyeGlassesFound();
        return true;
    }
    return HealingItem::InvokeOperation(operation, argument);
}

void VisualAcuityTester::CheckLayout(std::vector<std::string>& problems) const {
    // The base's checks, with the indicator on child 1.
    if (!GetComponent<ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    if (const SceneObject* mark = itemFinishedHealingMark.Get();
        mark && !mark->GetComponent<Platform::AnimationController>())
        problems.push_back(
            "itemFinishedHealingMark has no AnimationController "
            "(\"ItemDoneAnimation\")");
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
        const SceneObject* injury = injuriesToMaintain[i].Get();
        if (!injury)
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
        else if (!Platform::ChildOf(injury, TesterIndicatorChild))
            problems.push_back("injury \"" + injury->Path() + "\" has no child 1 (indicator)");
    }
    CheckContactAreas(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back(
            "the tool has no child 0 with an AnimationController (\"RendgenActive\")");
    if (!miniGamePopup)
        problems.push_back("miniGamePopup is not set");
}

}  // namespace Quenby::MainStage::Item
