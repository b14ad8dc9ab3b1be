#pragma once
// Shows the patient's injuries in three successive groups: the first when the treatment opens,
// the second from phase 1 on, the third from phase 3 on. A switch hides the old group at once and
// shows the new one after a pause, so that the patient's zoom can play in between.
//
// Layout: the manager's child 0 holds the three groups as its children 0, 1 and 2. The groups
// start hidden in the scene; nothing here hides a group before showing it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace Quenby {

class InjuriesManager : public Platform::Component {
    CLINIC_COMPONENT(InjuriesManager)
public:
    // Seconds between hiding one group and showing the next.
    static constexpr double RevealDelay = 1.3;

    void ActivateFirstInjuryGroup();
    void ActivateSecondInjuryGroup();
    void ActivateThirdInjuryGroup();

    // "ActivateFirstInjuryGroup", "ActivateSecondInjuryGroup", "ActivateThirdInjuryGroup".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Takes the three groups.
    void BeforeFirstFrame() override;

private:
    void TakeGroups();
    // Hides `previous` now and shows `next` RevealDelay seconds later.
    void SwitchGroups(const Platform::Ref<Platform::SceneObject>& previous,
                      const Platform::Ref<Platform::SceneObject>& next);
    Platform::Routine ShowAfterDelay(Platform::Ref<Platform::SceneObject> group);

    Platform::Ref<Platform::SceneObject> _firstGroupOfInjuries;
    Platform::Ref<Platform::SceneObject> _secondGroupOfInjuries;
    Platform::Ref<Platform::SceneObject> _thirdGroupOfInjuries;
    bool _groupsTaken = false;
};

}  // namespace Quenby
