/*
 * Gives placing tools their common frame: contacts are filtered by whether the tool is held,
 * injuries under a running routine are tracked, and a treatment ends with a release and a delayed
 * count. A derived tool calls BeginTreatment when it accepts an injury and EndTreatment on each
 * way out of its routine; otherwise a surviving injury would stay marked as in treatment.
 */
#include "tavrel/DressingItem.h"

#include <algorithm>

#include "platform/core/World.h"
#include "tavrel/ToolHint.h"

namespace Tavrel::Items {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::SceneObject;

void DressingItem::ShowInjuryIndicators() {
    ToolHint::Show(GetWorld(), tutorialImage, _itemFinishedHealing);
}

void DressingItem::HideInjuryIndicators() {
    ToolHint::Hide(GetWorld());
}

bool DressingItem::IsHeld() const {
    const ItemDrag* drag = ItemDragScript.Get();
    return drag && drag->Enabled() && drag->isHoldingItem;
}

bool DressingItem::IsInTreatment(const SceneObject& injury) const {
    return std::any_of(_injuriesInTreatment.begin(), _injuriesInTreatment.end(),
                       [&](const Platform::Ref<SceneObject>& i) { return i == &injury; });
}

std::vector<SceneObject*> DressingItem::InjuriesInTreatment() const {
    std::vector<SceneObject*> out;
    for (const Platform::Ref<SceneObject>& injury : _injuriesInTreatment)
        if (SceneObject* i = injury.Get())
            out.push_back(i);
    return out;
}

// Beginnings are filtered by IsHeld but ends are not, so an effect begun on contact can still be
// stopped after the player lets go.
void DressingItem::ContactBegins(SceneObject& other) {
    if (IsHeld())
        HandleContactBegins(other);
}

void DressingItem::ContactEnds(SceneObject& other) {
    HandleContactEnds(other);
}

void DressingItem::BeginTreatment(SceneObject& injury) {
    _injuriesInTreatment.push_back(&injury);
}

void DressingItem::EndTreatment(const SceneObject* injury) {
    // An injury destroyed during its routine leaves an empty reference, which any later call
    // removes, including one with nullptr.
    std::erase_if(_injuriesInTreatment,
                  [&](const Platform::Ref<SceneObject>& i) { return !i || i.Get() == injury; });
}

void DressingItem::Release() {
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->ReleaseHoldingItem();
}

Platform::Routine DressingItem::ReleaseAndCount(bool keepANewPress) {
    // With `keepANewPress`, only a tool that is held and still has work escapes the release. The
    // operation is counted in either case.
    if (!keepANewPress || !IsHeld() || _itemFinishedHealing)
        Release();
    co_await Platform::WaitSeconds{DoneMarkDelay};
    ToolHint::CountOperation(GetWorld(), Where());
}

void DressingItem::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "tutorialImage", tutorialImage);
}

// HealingItem's own CheckLayout is not called, so a check added there does not reach these tools.
void DressingItem::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    CheckContactAreas(problems);
}

}  // namespace Tavrel::Items
