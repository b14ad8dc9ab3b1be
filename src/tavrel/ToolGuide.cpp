/*
 * After the tools' own updates, finds the held tool and from that answer refreshes the pulse on
 * its injuries and the badge over a touched one; finished tools are looked for separately. The
 * static queries only read the tools' lists and flags. The pulse changes pictures that belong to
 * the injuries, so their sizes are stored and put back when the set of injuries changes or the
 * guide is disabled.
 */
#include "tavrel/ToolGuide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Animation.h"
#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "tavrel/Bandage.h"
#include "tavrel/DressingItem.h"
#include "tavrel/FadingHoldItem.h"
#include "tavrel/IceBag.h"
#include "tavrel/Plaster.h"

namespace Tavrel::Items {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::SceneObject;

namespace {

bool IsShowing(const SceneObject* o) {
    return o && !o->IsDestroying() && o->ActiveInHierarchy();
}

// The first picture of a tool as it rests in the tray.
std::shared_ptr<const Platform::Picture> RestingPicture(const SceneObject& tool) {
    // When this object or its Image is absent, the first Image in the tool's subtree serves
    // instead; with none, the result is null.
    if (const SceneObject* released = tool.Find("Picture/Released"))
        if (auto* image = released->GetComponent<Platform::Image>())
            return image->picture;
    if (auto* image = tool.GetComponentInChildren<Platform::Image>(true))
        return image->picture;
    return nullptr;
}

Platform::Image* ComponentOfChildNamed(const SceneObject& parent, std::string_view name) {
    SceneObject* child = parent.FindChild(name);
    return child ? child->GetComponent<Platform::Image>() : nullptr;
}

}  // namespace

std::vector<SceneObject*> ToolGuide::TreatableNow(const HealingItem& tool) {
    std::vector<SceneObject*> out;
    const auto* dressing = dynamic_cast<const DressingItem*>(&tool);
    for (const auto& ref : tool.injuriesToMaintain) {
        SceneObject* injury = ref.Get();
        if (!IsShowing(injury))
            continue;
        // An injury stays in the list while a dressing routine works on it, so the list alone
        // would keep it pulsing.
        if (dressing && dressing->IsInTreatment(*injury))
            continue;
        out.push_back(injury);
    }
    return out;
}

bool ToolGuide::IsFinished(const HealingItem& tool) {
    bool flag = false;
    if (const auto* f = dynamic_cast<const FadingHoldItem*>(&tool))
        flag = f->ItemFinished();
    else if (const auto* d = dynamic_cast<const DressingItem*>(&tool))
        flag = d->ItemFinished();
    else if (const auto* i = dynamic_cast<const IceBag*>(&tool))
        flag = i->ItemFinished();
    // The flag alone is not enough: the tweezers set it after every pulled thorn. A tool of none
    // of the three kinds above is never finished.
    return flag && tool.AreAllInjuriesHealed();
}

ToolGuide::HealingItem* ToolGuide::NeededFirst(const HealingItem& tool, const SceneObject& injury) {
    SceneObject* first = nullptr;
    if (const auto* bandage = dynamic_cast<const Bandage*>(&tool))
        first = bandage->sprinkleItem.Get();
    else if (const auto* plaster = dynamic_cast<const Plaster*>(&tool))
        first = plaster->cremeItem.Get();
    HealingItem* item = first ? first->GetComponent<HealingItem>() : nullptr;
    // Once the first tool no longer lists the injury, nothing more is needed before `tool`.
    return item && item->IsInjuryToMaintain(injury) ? item : nullptr;
}

std::vector<ToolGuide::HealingItem*> ToolGuide::Tools() const {
    std::vector<HealingItem*> out;
    if (SceneObject* t = tray.Get())
        t->ForEachInSubtree([&](SceneObject& o) {
            if (auto* item = o.GetComponent<HealingItem>())
                out.push_back(item);
        });
    return out;
}

ToolGuide::HealingItem* ToolGuide::HeldTool() const {
    for (HealingItem* item : Tools()) {
        const ItemDrag* drag = item->GetComponent<ItemDrag>();
        if (drag && drag->Enabled() && drag->isHoldingItem && item->Object().ActiveInHierarchy())
            return item;
    }
    return nullptr;
}

std::vector<SceneObject*> ToolGuide::GlowingInjuries() const {
    std::vector<SceneObject*> out;
    for (const auto& i : _glowingInjuries)
        if (i)
            out.push_back(i.Get());
    return out;
}

void ToolGuide::BeforeFirstFrame() {
    // Slots are noted once, here. A tool added under the tray later still gets the pulse and the
    // badge, since Tools() searches afresh, but no done mark.
    for (HealingItem* item : Tools())
        _tools.push_back({item, item->Object().LocalPosition(), false});
}

void ToolGuide::AfterAllUpdates() {
    HealingItem* held = HeldTool();
    UpdateGlow(held);
    UpdateNeededTool(held);
    UpdateDoneMarks();
}

void ToolGuide::OnDisabled() {
    // Puts the sizes back, or the pictures would keep that of the last pulse step.
    StopGlow();
    if (SceneObject* badge = neededTool.Get())
        badge->SetActive(false);
}

void ToolGuide::StopGlow() {
    for (const Glow& g : _glowing)
        if (Platform::Image* image = g.image.Get())
            image->size = g.size;
    _glowing.clear();
    _glowingInjuries.clear();
}

void ToolGuide::UpdateGlow(HealingItem* held) {
    std::vector<SceneObject*> injuries;
    if (held)
        injuries = TreatableNow(*held);
    // Compared in order, so a mere reordering also restarts the pulse. With no tool held the list
    // is empty, which ends a running glow.
    const bool same =
        injuries.size() == _glowingInjuries.size() &&
        std::equal(injuries.begin(), injuries.end(), _glowingInjuries.begin(),
                   [](SceneObject* a, const Platform::Ref<SceneObject>& b) { return b == a; });
    if (!same) {
        // Restore before measuring: an injury that stays in the set would otherwise be recorded at
        // its enlarged size and grow further with each change.
        StopGlow();
        for (SceneObject* injury : injuries) {
            _glowingInjuries.push_back(injury);
            injury->ForEachInSubtree([&](SceneObject& o) {
                if (!o.ActiveInHierarchy() || o.GetComponent<Platform::ParticleEffect>())
                    return false;
                if (auto* image = o.GetComponent<Platform::Image>())
                    _glowing.push_back({image, image->size});
                return true;
            });
        }
        _glowStart = GetWorld().Time();
    }
    if (_glowing.empty())
        return;
    // A zero or negative period becomes 1 s, to keep the division valid.
    const double period = glowPeriod > 0 ? glowPeriod : 1;
    const double phase = (GetWorld().Time() - _glowStart) / period;
    // Swings between 1 and 1 + glowAmount, starting at rest size. With 0.14 and 0.9 s: after 0.45
    // s the phase is 0.5, the cosine -1 and the factor 1.14; after 0.9 s it is 1 again.
    const float grow =
        1 + glowAmount * static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    // Scales the stored size, not the current one, so growth does not build up from frame to
    // frame.
    for (const Glow& g : _glowing)
        if (Platform::Image* image = g.image.Get())
            image->size = {g.size.x * grow, g.size.y * grow};
}

void ToolGuide::UpdateNeededTool(HealingItem* held) {
    SceneObject* badge = neededTool.Get();
    if (!badge)
        return;
    SceneObject* over = nullptr;
    HealingItem* first = nullptr;
    // There is one badge, so the first showing contact that still needs an earlier tool gets it.
    if (held)
        for (SceneObject* other : GetWorld().Contacts().ContactsOf(held->Object()))
            if (IsShowing(other))
                if (HealingItem* f = NeededFirst(*held, *other)) {
                    over = other;
                    first = f;
                    break;
                }
    if (!over) {
        if (badge->ActiveSelf())
            badge->SetActive(false);
        return;
    }
    // Picture and place are set before the badge is shown, so it does not appear with the previous
    // ones. It keeps its own z.
    if (Platform::Image* image = ComponentOfChildNamed(*badge, "Picture"))
        image->picture = RestingPicture(first->Object());
    const Platform::Vec3 at = over->Position();
    badge->SetPosition({at.x + neededToolOffset.x, at.y + neededToolOffset.y, badge->Position().z});
    if (!badge->ActiveSelf())
        badge->SetActive(true);
}

void ToolGuide::UpdateDoneMarks() {
    SceneObject* mark = doneMark.Get();
    for (Tool& tool : _tools) {
        HealingItem* item = tool.item.Get();
        if (!item || tool.marked || !IsFinished(*item))
            continue;
        // Set even without a doneMark, so a tool passes here once and gets at most one copy.
        tool.marked = true;
        if (!mark)
            continue;
        SceneObject& copy = GetWorld().Clone(*mark, item->Object().Parent());
        copy.SetName(item->Object().Name() + "Done");
        // Placed from the noted slot, as the tool itself may be away from it now. A slot at (100,
        // 200) with the default offset gives (170, 130).
        copy.SetLocalPosition(
            {tool.slot.x + doneMarkOffset.x, tool.slot.y + doneMarkOffset.y, tool.slot.z});
        copy.SetActive(true);
        if (auto* animator = copy.GetComponent<Platform::AnimationController>())
            animator->Play("ItemDoneAnimation", -1, 0);
    }
}

void ToolGuide::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "tray", tray);
    Describe(v, "doneMark", doneMark);
    Describe(v, "doneMarkOffset", doneMarkOffset);
    Describe(v, "neededTool", neededTool);
    Describe(v, "neededToolOffset", neededToolOffset);
    Describe(v, "glowAmount", glowAmount);
    Describe(v, "glowPeriod", glowPeriod);
}

void ToolGuide::CheckLayout(std::vector<std::string>& problems) const {
    // Only the tray is required; the other two may stay unset.
    if (!tray)
        problems.push_back("tray is not set");
    if (doneMark && !doneMark->GetComponent<Platform::AnimationController>())
        problems.push_back("doneMark has no AnimationController");
    if (neededTool && !ComponentOfChildNamed(*neededTool, "Picture"))
        problems.push_back("neededTool has no child \"Picture\" with an Image");
}

}  // namespace Tavrel::Items
