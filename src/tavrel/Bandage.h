#pragma once
// The bandage: dresses a bite that the sprinkle has sprayed. Placed on a sprayed bite it plays
// "BandagePlaceActive" on the bite and "BandageSound" and flies back to the tray; the bandaging
// routine runs the stage's clock, takes the bite's pictures away 4.9 s after the contact, plays
// its particles and counts one operation 5.9 s after the contact. Every bandaged bite counts.
// Placed on a bite that still waits for the sprinkle, it makes the sprinkle blink.

#include "tavrel/DressingItem.h"

namespace Tavrel::Items {

class Sprinkle;

class Bandage : public DressingItem {
    CLINIC_COMPONENT(Bandage)
public:
    // The sprinkle tool; its child 0 carries the sprinkle's controller.
    Platform::Ref<Platform::SceneObject> sprinkleItem;

private:
    Platform::Ref<Sprinkle> _sprinkleItemScript;
    // The bite the last bandaging routine started on.
    Platform::Ref<Platform::SceneObject> _currentlyHealingInjury;

public:
    static constexpr double PlaceSeconds = 1;
    static constexpr double SetSeconds = 3.9;
    static constexpr double ParticlesDelay = 0.5;

    void SetUp() override;
    // The bandaging routine for the bite the last contact began with.
    Platform::Routine ItemFinishedHealing() override;
    // Done when neither the sprinkle nor the bandage has a bite left.
    bool AreAllInjuriesHealed() const override;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void HandleContactBegins(Platform::SceneObject& other) override;
    void HandleContactEnds(Platform::SceneObject& other) override;

private:
    Platform::AnimationController* SprinkleAnimator() const;
    bool SprinkleHas(const Platform::SceneObject& bite) const;
};

}  // namespace Tavrel::Items
