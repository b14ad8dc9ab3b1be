#pragma once
// The base of every treatment tool of both games. A tool is a tray object with an ItemDrag and
// one component derived from this class. The base keeps the list of injuries the tool still has
// to treat, shows their indicators while the player holds the tool, and owns the end of a tool's
// life: dropped, marked done in the tray, made undraggable and counted as one operation on the
// stage of the selected game. How an injury heals is the business of the derived classes.
//
// An injury is a scene object with a contact area and, unless a tool says otherwise, three
// children: 0 its picture, 1 the particle effect played when it heals, 2 the indicator shown
// while a tool that treats it is held.
//
// The virtual operations keep a fixed order, which the derived tools extend: set-up, the two
// indicator operations, the pointer-pressed and pointer-released handlers, the single indicator
// switch, the finishing routine, the "all healed" test.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/ItemDrag.h"

namespace Common::MainStage::Item::Base {

class HealingItem : public Platform::Component,
                    public Platform::PointerPressedHandler,
                    public Platform::PointerReleasedHandler {
public:
    static constexpr const char* TypeName = "HealingItem";

    // The injuries this tool still has to treat; a healed one leaves the list. Empty: done.
    std::vector<Platform::Ref<Platform::SceneObject>> injuriesToMaintain;
    // The tool's done mark in the tray (optional), with the state "ItemDoneAnimation".
    Platform::Ref<Platform::SceneObject> itemFinishedHealingMark;

protected:
    // The ItemDrag on the same object; a disabled one means the tool is out of play.
    Platform::Ref<ItemDrag> ItemDragScript;
    // The done mark's controller, when there is a mark.
    Platform::Ref<Platform::AnimationController> ItemFinishedHealingMarkAnimator;

public:
    // The children of an injury.
    static constexpr size_t PictureChild = 0;
    static constexpr size_t ParticlesChild = 1;
    static constexpr size_t IndicatorChild = 2;
    // Between the drop and the done mark.
    static constexpr double DoneMarkDelay = 0.5;
    // A healed injury stays this long so that its particles can play.
    static constexpr double HealedInjuryLifetime = 1;

    // --- the tool's operations, in their fixed order ---

    // Runs once before the tool's first frame; drops list entries that are not set. Every
    // override runs this one too.
    virtual void SetUp();
    // Shows the indicator of every injury still in the list through ToggleInjuryIndicator, so a
    // tool with its indicators elsewhere overrides only that (nothing while the drag is off).
    virtual void ShowInjuryIndicators();
    // Hides them again (nothing while the drag is off).
    virtual void HideInjuryIndicators();
    // The pointer was pressed on the tool: shows the indicators.
    virtual void HandlePointerPressed(const Platform::PointerEvent& e);
    // The pointer that pressed the tool was released: hides the indicators.
    virtual void HandlePointerReleased(const Platform::PointerEvent& e);
    // Shows or hides one injury's indicator, whatever the drag.
    virtual void ToggleInjuryIndicator(Platform::SceneObject& injury, bool state);
    // Drops the tool, waits 0.5 s, shows the done mark, disables the drag and counts one
    // operation on the selected game's stage. Started on the tool itself.
    virtual Platform::Routine ItemFinishedHealing();
    // No injury is left to treat.
    virtual bool AreAllInjuriesHealed() const;

    // The UI's entry points; they forward to the handlers above.
    void OnPointerPressed(const Platform::PointerEvent& e) override;
    void OnPointerReleased(const Platform::PointerEvent& e) override;

    // `object` is one of the injuries still in the list.
    bool IsInjuryToMaintain(const Platform::SceneObject& object) const;
    // The finishing routine has begun (the tool is on its way out of play).
    bool IsFinishing() const { return _finishingBegun; }
    // The tool has finished for good: it is out of play and nothing gives its drag back.
    bool ItemDone() const { return _itemDone; }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "ShowInjuryIndicators", "HideInjuryIndicators".
    void VisitOperations(Platform::OperationVisitor& v) override;
    // The drag component, the done mark's controller, and each injury with its indicator.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // One warning for each layout problem, then set-up: the handlers then do nothing quietly
    // where a piece is missing.
    void BeforeFirstFrame() override;

    // Takes the injury out of the list (its first entry).
    void RemoveFromInjuries(const Platform::SceneObject& injury);
    // "ToolType on \"path\": ", the start of every message about this tool.
    std::string Where() const;
    // One line per injury that is not set or lacks child `index` with a T.
    template <class T>
    void CheckInjuryChildren(std::vector<std::string>& problems, size_t index,
                             const char* what) const {
        for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
            const Platform::SceneObject* injury = injuriesToMaintain[i].Get();
            if (injury && !ComponentOfChild<T>(injury, index))
                problems.push_back("injury \"" + injury->Path() + "\" has no child " +
                                   std::to_string(index) + " with " + what);
        }
    }

    // One line when the tool, or an injury of its list, has no contact area.
    void CheckContactAreas(std::vector<std::string>& problems) const;
    // The tool's own parts: its drag component and its done mark's controller. For tools whose
    // injuries have another layout than the usual three children.
    void CheckToolParts(std::vector<std::string>& problems) const;

    // Opens `popup` on the scene's popup host because of a contact of this tool. A contact
    // while a popup is open is ignored (a tool gliding home over another target would open a
    // second popup over the first, which could then never close). True when it opened.
    bool OpenPopupForContact(Platform::PanelGroup* popup);

    // Component T of child `index` of `parent`, or nullptr (quietly: set-up reports the layout
    // once).
    template <class T>
    static T* ComponentOfChild(const Platform::SceneObject* parent, size_t index) {
        Platform::SceneObject* child = Platform::ChildOf(parent, index);
        return child ? child->GetComponent<T>() : nullptr;
    }
    // The sound service's effects; nothing when there is no service.
    static void PlaySound(std::string_view key, bool loop = false);
    static void StopSound();
    // Activates the injury's child 1 and plays its particle effect.
    static void PlayHealedParticles(Platform::SceneObject& injury);

    // The finishing steps' marks, for tools with their own finishing routine.
    void MarkFinishing() { _finishingBegun = true; }
    void MarkDone() { _itemDone = true; }
    // The last step of ItemFinishedHealing: one operation to the stage of the selected game. A
    // tool that counts for something else (a mini-game's own tools) reports there instead.
    virtual void ReportOperationFinished();

private:
    bool _finishingBegun = false;
    bool _itemDone = false;
};

}  // namespace Common::MainStage::Item::Base
