#pragma once
// The eye plaster: the second tool for a cut. Touching a sewn cut (one the needle has handed
// over) opens the plaster picker; the picked plaster is put on the cut with "CutActive", the
// stage's clock runs, and 4.9 s after the pick the cut bursts and goes (meanwhile touching it
// again opens nothing). Touching a cut that is not sewn yet makes the needle blink instead.
// While the plaster is held the rest of the tray and the settings are locked. It is done when
// neither it nor the needle has a cut left.
//
// A sewn cut: child 0 a holder (controller with "CutActive") whose child 2 receives the plaster
// picture; a child "ParticleHolder" with the burst; child 2 its indicator.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Ui.h"
#include "stage/HealingItem.h"
#include "stage/PlasterTool.h"

namespace Quenby::MainStage::Item {

namespace Needle {
class Needle;
}

class Plaster : public Common::MainStage::Item::Base::HealingItem,
                public Common::MainStage::Item::Base::PlasterTool {
    CLINIC_COMPONENT(Plaster)
public:
    Platform::Ref<Platform::PanelGroup> plasterSelectPopupDialog;
    Platform::Ref<Platform::SceneObject> needleItem;
    // The image (child 2 of the touched cut's holder) that will show the picked plaster.
    Platform::Ref<Platform::Image> plasterImageForInjury;

private:
    Platform::Ref<Platform::AnimationController> _plasterAnimatorPatchingSewedInjury;
    Platform::Ref<Needle::Needle> _needleItemScript;
    // The needle's child 0 ("ItemBlinking").
    Platform::Ref<Platform::AnimationController> _needleItemAnimator;
    // The press was taken while the plaster was in play (its release unlocks the stage).
    bool _pressTaken = false;
    bool _finishing = false;
    // Cuts with a plaster picked, until they go.
    std::vector<Platform::Ref<Platform::SceneObject>> _patching;

public:
    static constexpr double PatchSeconds = 1;
    static constexpr double ClockSeconds = 3.9;
    static constexpr size_t PlasterPictureChild = 2;

    // Base set-up, then the needle's healing component and controller.
    void SetUp() override;
    // Locks the stage but keeps this tool draggable, then the base (indicators of sewn cuts).
    void HandlePointerPressed(const Platform::PointerEvent& e) override;
    // Unlocks the stage, then the base.
    void HandlePointerReleased(const Platform::PointerEvent& e) override;
    // Neither the plaster nor the needle has a cut left.
    bool AreAllInjuriesHealed() const override;

    // The picked plaster on the touched cut, the clock, then RemovePatchedInjury.
    Platform::Routine ApplyPickedPlaster(
        std::shared_ptr<const Platform::Picture> pickedPlasterImage) override;
    // The patched cut bursts ("SmallParticle") and goes; the plaster finishes after its last.
    void RemovePatchedInjury();

    void VisitFields(Platform::FieldVisitor& v) override;
    // "RemovePatchedInjury" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
    void ContactEnds(Platform::SceneObject& other) override;

private:
    bool IsUnsewnCut(const Platform::SceneObject& object) const;
    bool IsBeingPatched(const Platform::SceneObject& cut) const;
    // The cut whose holder holds `plasterImage`, or nullptr.
    static Platform::SceneObject* CutOf(const Platform::Image* plasterImage);
    void RemovePatchedInjury(Platform::Image* plasterImage);
    static void LockStage(Platform::World& world, bool locked);
};

}  // namespace Quenby::MainStage::Item
