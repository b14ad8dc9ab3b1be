#pragma once
// One glass of the sight test. Dragged (with its ItemDrag) onto its eyes, it sits there exactly,
// freezes every glass, shows its board and plays "ItemOnTarget"; when that state has played to
// its end it is judged (CheckTheItem). Contacts with anything but its own eyes are ignored.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Quenby::Popups::MiniGames::CheckVisualAcuity {

class CheckVisualAcuityManager;

class EyeGlass : public Platform::Component {
    CLINIC_COMPONENT(EyeGlass)
public:
    // The eyes on which this glass is tried.
    Platform::Ref<Platform::SceneObject> eyeToPlaceGlass;

private:
    Platform::Ref<CheckVisualAcuityManager> _checkVisualAcuityManager;
    Platform::Ref<Platform::AnimationController> _animator;

public:
    // Judges the glass sitting on the eyes: the glasses glide home 1 s later; right or wrong.
    void CheckTheItem();
    // The glass's place among the glasses (its child index).
    int Index() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "CheckTheItem".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Finds the scene's sight test and its own controller.
    void BeforeFirstFrame() override;
    void ContactBegins(Platform::SceneObject& other) override;

private:
    // The scene's sight test (the first one found), or nullptr.
    CheckVisualAcuityManager* Manager();
    // Waits until "ItemOnTarget" has played to its end, then judges.
    Platform::Routine CheckWhenOnTarget();
};

}  // namespace Quenby::Popups::MiniGames::CheckVisualAcuity
