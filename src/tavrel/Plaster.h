#pragma once
// The plaster: covers a cut that the creme has treated. Placed on a creamed cut it flies back to
// the tray and opens the plaster picker; the picker then has it apply the chosen plaster:
// the plaster's picture on the cut with "CutActive", the stage's clock 1 s later, and 4.9 s after
// the choice the cut leaves the hand in a burst of particles. Placed on a cut that still waits
// for the creme, it makes the creme blink.
//
// The plaster counts one operation in all: when neither the creme nor the plaster has a cut
// left.

#include <memory>

#include "platform/core/Animation.h"
#include "platform/core/Asset.h"
#include "platform/core/Ui.h"
#include "stage/PlasterTool.h"
#include "tavrel/DressingItem.h"

namespace Tavrel::Items {

class Creme;

class Plaster : public DressingItem, public Common::MainStage::Item::Base::PlasterTool {
    CLINIC_COMPONENT(Plaster)
public:
    // The plaster picker.
    Platform::Ref<Platform::PanelGroup> plasterSelectPopupDialog;
    // The creme tool; its child 0 carries the creme's controller.
    Platform::Ref<Platform::SceneObject> cremeItem;
    // The plaster picture of the cut that opened the picker last (its child 0, child 1); set by
    // the contact, not by the scene.
    Platform::Ref<Platform::Image> plasterImageForInjury;

private:
    Platform::Ref<Creme> _cremeItemScript;
    // The controller of the cut's pictures (child 0): "CutActive".
    Platform::Ref<Platform::AnimationController> _plasterInjuryAnimator;
    Platform::Ref<Platform::AnimationController> _cremeItemAnimator;
    // The cut that opened the picker last and waits for its plaster.
    Platform::Ref<Platform::SceneObject> _cutAwaitingPlaster;
    bool _finishingStarted = false;

public:
    static constexpr double PlaceSeconds = 1;
    static constexpr double SetSeconds = 3.9;
    static constexpr std::string_view ParticleHolderName = "ParticleHolder";

    void SetUp() override;
    // The picker's choice: the picked picture goes on the cut that opened the picker, which
    // leaves the hand 4.9 s later. Run by the picker; nothing when no cut waits.
    Platform::Routine ApplyPickedPlaster(
        std::shared_ptr<const Platform::Picture> pickedPlasterImage) override;
    // Particles and "SmallParticle" for the patched `cut`, which leaves the list and the hand;
    // the finishing routine when no cut is left for the creme or the plaster.
    void RemovePatchedInjury(Platform::SceneObject& cut);
    // Sets the finished flag, sends the plaster back, 0.5 s later counts one operation.
    Platform::Routine ItemFinishedHealing() override;
    // Done when neither the creme nor the plaster has a cut left.
    bool AreAllInjuriesHealed() const override;

    // The cut waiting for its plaster, or nullptr.
    Platform::SceneObject* CutAwaitingPlaster() const { return _cutAwaitingPlaster.Get(); }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void HandleContactBegins(Platform::SceneObject& other) override;
    void HandleContactEnds(Platform::SceneObject& other) override;

private:
    bool CremeHas(const Platform::SceneObject& cut) const;
};

}  // namespace Tavrel::Items
