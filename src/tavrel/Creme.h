#pragma once
// The creme: held on a cut until it fades ("CremeActive" and the looped "CremeSound" meanwhile).
// A creamed cut stays on the hand, faded, and passes to the plaster's list.

#include "platform/core/Animation.h"
#include "tavrel/FadingHoldItem.h"

namespace Tavrel::Items {

class Plaster;

class Creme : public FadingHoldItem {
    CLINIC_COMPONENT(Creme)
public:
    // The plaster tool that covers the creamed cuts.
    Platform::Ref<Platform::SceneObject> plasterItem;

private:
    Platform::Ref<Platform::AnimationController> _animator;
    Platform::Ref<Plaster> _plasterItemScript;

public:
    void SetUp() override;
    // The creme's controller (its child 0), or nullptr.
    Platform::AnimationController* Animator() const { return _animator.Get(); }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // The cut's child 0, child 0.
    Platform::Image* FadingImageOf(Platform::SceneObject& injury) const override;
    size_t HealParticlesChild() const override { return 1; }
    void StartEffect() override;
    void StopEffect() override;
    void HealedEffect() override;
    // Into the plaster's list.
    void HandOver(Platform::SceneObject& healedInjury) override;
};

}  // namespace Tavrel::Items
