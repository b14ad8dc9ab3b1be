/*
 * Shows three groups of injuries one after another, taken once from the children of the manager's
 * first child. Each activation call makes sure the groups are taken, so it does not depend on the
 * first frame having come. Moving to the second or third group hides the one before it and starts
 * a routine that shows the new one later.
 */
#include "quenby/stage/InjuriesManager.h"

#include "platform/core/Log.h"

namespace Quenby {

using Platform::Ref;
using Platform::SceneObject;

void InjuriesManager::BeforeFirstFrame() {
    TakeGroups();
}

void InjuriesManager::TakeGroups() {
    if (_groupsTaken)
        return;
    // Set before the search, so a scene with too few groups is warned about once and not searched
    // again.
    _groupsTaken = true;
    SceneObject* groups = Object().ChildCount() > 0 ? Object().Child(0) : nullptr;
    if (!groups || groups->ChildCount() < 3) {
        // A scene with fewer groups shows the ones it has.
        Platform::Log::Warning("InjuriesManager on \"" + Object().Path() +
                               "\": expected three injury groups under child 0");
    }
    // With only two groups, index 2 gives null, and activating the third group then just hides the
    // second.
    auto group = [&](size_t i) -> SceneObject* {
        return groups && i < groups->ChildCount() ? groups->Child(i) : nullptr;
    };
    _firstGroupOfInjuries = group(0);
    _secondGroupOfInjuries = group(1);
    _thirdGroupOfInjuries = group(2);
}

void InjuriesManager::ActivateFirstInjuryGroup() {
    TakeGroups();
    if (SceneObject* first = _firstGroupOfInjuries.Get())
        first->SetActive(true);
}

void InjuriesManager::ActivateSecondInjuryGroup() {
    TakeGroups();
    SwitchGroups(_firstGroupOfInjuries, _secondGroupOfInjuries);
}

void InjuriesManager::ActivateThirdInjuryGroup() {
    TakeGroups();
    SwitchGroups(_secondGroupOfInjuries, _thirdGroupOfInjuries);
}

void InjuriesManager::SwitchGroups(const Ref<SceneObject>& previous, const Ref<SceneObject>& next) {
    if (SceneObject* old = previous.Get())
        old->SetActive(false);
    StartRoutine(ShowAfterDelay(next));
}

// The reference is taken by value so that the routine has its own copy across the wait; the group
// is looked up again afterwards.
Platform::Routine InjuriesManager::ShowAfterDelay(Ref<SceneObject> group) {
    co_await Platform::WaitSeconds{RevealDelay};
    if (SceneObject* g = group.Get())
        g->SetActive(true);
}

void InjuriesManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "ActivateFirstInjuryGroup", [this] { ActivateFirstInjuryGroup(); });
    Platform::Operation(v, "ActivateSecondInjuryGroup", [this] { ActivateSecondInjuryGroup(); });
    Platform::Operation(v, "ActivateThirdInjuryGroup", [this] { ActivateThirdInjuryGroup(); });
}

void InjuriesManager::CheckLayout(std::vector<std::string>& problems) const {
    // Reads the scene afresh, as this const check cannot call TakeGroups.
    const SceneObject* groups = Object().ChildCount() > 0 ? Object().Children()[0].get() : nullptr;
    size_t have = groups ? groups->ChildCount() : 0;
    if (have < 3)
        problems.push_back("InjuriesManager on \"" + Object().Path() + "\": child 0 holds " +
                           std::to_string(have) + " injury groups, three are needed");
}

}  // namespace Quenby
