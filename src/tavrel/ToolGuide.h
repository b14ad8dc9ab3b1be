#pragma once
// Guidance for the child on the Tavrel stage, beside what the tools do themselves: while a tool
// is held, every injury it can treat now pulses gently (its own pictures grow and shrink a
// little); a dressing tool held over an injury that still needs the first tool of its chain shows
// that tool's small picture above the injury (the tool itself blinks in the tray, which the
// dressing tool already does); and a tool that has done all its work gets a done mark in its tray
// slot, which plays "ItemDoneAnimation". The tools stay as they are: still draggable, their hint
// panel unchanged.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Tavrel::Items {

class ToolGuide : public Platform::Component {
    CLINIC_COMPONENT(ToolGuide)
public:
    // The tray: every Tavrel tool under it is guided.
    Platform::Ref<Platform::SceneObject> tray;
    // The done mark copied into a finished tool's slot (kept inactive; an Image and an
    // AnimationController with "ItemDoneAnimation").
    Platform::Ref<Platform::SceneObject> doneMark;
    // Where the mark sits from the tool's slot, in the page's units.
    Platform::Vec2 doneMarkOffset{70, -70};
    // The small picture of the tool an injury needs first: an object kept inactive until it is
    // needed, whose child "Picture" has the Image that takes the tool's picture.
    Platform::Ref<Platform::SceneObject> neededTool;
    // Where it shows from the injury, in canvas units (beside the held tool, not under it).
    Platform::Vec2 neededToolOffset{190, 150};
    // The pulse: how much the pictures grow (0.1 = 10 %) and its period in seconds.
    float glowAmount = 0.14f;
    float glowPeriod = 0.9f;

    using HealingItem = Common::MainStage::Item::Base::HealingItem;

    // The injuries `tool` can treat now: alive, showing, in its list and no routine of the tool
    // working on them yet.
    static std::vector<Platform::SceneObject*> TreatableNow(const HealingItem& tool);
    // The tool has done all its work (its finished flag, and nothing left in its chain).
    static bool IsFinished(const HealingItem& tool);
    // The tool that must treat `injury` before `tool` can (the creme before the plaster, the
    // sprinkle before the bandage), or nullptr.
    static HealingItem* NeededFirst(const HealingItem& tool, const Platform::SceneObject& injury);
    // The tool held now, or nullptr.
    HealingItem* HeldTool() const;
    // The injuries pulsing now.
    std::vector<Platform::SceneObject*> GlowingInjuries() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
    void AfterAllUpdates() override;
    void OnDisabled() override;

private:
    struct Glow {
        Platform::Ref<Platform::Image> image;
        Platform::Vec2 size;
    };
    struct Tool {
        Platform::Ref<HealingItem> item;
        Platform::Vec3 slot;
        bool marked = false;
    };
    std::vector<HealingItem*> Tools() const;
    void UpdateGlow(HealingItem* held);
    void UpdateNeededTool(HealingItem* held);
    void UpdateDoneMarks();
    void StopGlow();

    std::vector<Tool> _tools;
    std::vector<Glow> _glowing;
    std::vector<Platform::Ref<Platform::SceneObject>> _glowingInjuries;
    double _glowStart = 0;
};

}  // namespace Tavrel::Items
