#pragma once
// The syringe: it heals an injury of its list at once on contact, held or not, with a scripted
// injection. The syringe leaves the finger and turns invisible where it touched, the injury's
// picture plays "InjectionPlaceActive", and the stage's interface stays locked for the 4.3 s of
// the injection; then the injury's particles play, the injury is put away and the syringe shows
// again and glides back to the tray. It is done after its last injury.

#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Quenby::MainStage::Item {

class Syringe : public Common::MainStage::Item::Base::HealingItem {
    CLINIC_COMPONENT(Syringe)
    // The syringe picture's group (child 0): its alpha hides and shows the syringe.
    Platform::Ref<Platform::PanelGroup> _syringePanel;
    Platform::Ref<Platform::SceneObject> _currentlyHealingInjury;
    Platform::RoutineHandle _injection;

public:
    // The injection before the particles, and the particles before the interface unlocks.
    static constexpr double InjectionSeconds = 4;
    static constexpr double ParticlesSeconds = 0.3;

    // Takes the syringe's panel group, then the base set-up.
    void SetUp() override;

    // Drops the syringe, hides it and switches its drag off.
    void DisableHealingItem();
    // Shows the syringe and switches its drag on again.
    void EnableHealingItem();
    // The injection of the current injury, as a routine of the syringe.
    Platform::Routine RemoveHealedInjury();
    bool IsInjecting() const;

    // "DisableHealingItem", "EnableHealingItem" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    // Adds the syringe's panel group and each injury's controller and particle effect.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;

private:
    void LockStage(bool locked);
};

}  // namespace Quenby::MainStage::Item
