/*
 * Takes one glass from touching its eyes to being judged. The contact puts the glass exactly on
 * the eyes, has the manager freeze all glasses and show the board, then starts a routine that
 * watches the animation and ends in CheckTheItem. The manager holds the right index and the count;
 * the glass only compares its own index and reports the outcome.
 */
#include "quenby/minigames/CheckVisualAcuity/EyeGlass.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "quenby/minigames/CheckVisualAcuity/CheckVisualAcuityManager.h"

namespace Quenby::Popups::MiniGames::CheckVisualAcuity {

using Platform::Routine;
using Platform::SceneObject;

namespace {
constexpr std::string_view OnTargetState = "ItemOnTarget";
}

void EyeGlass::BeforeFirstFrame() {
    Manager();
    _animator = GetComponent<Platform::AnimationController>();
}

CheckVisualAcuityManager* EyeGlass::Manager() {
    // Looked up again while there is none: a sight test added after the glass is found too.
    if (!_checkVisualAcuityManager)
        _checkVisualAcuityManager = GetWorld().FindFirst<CheckVisualAcuityManager>(true);
    return _checkVisualAcuityManager.Get();
}

// The number depends on the order in the scene: it matches the manager's numbering only while the
// glass is a direct child of the manager's holder.
int EyeGlass::Index() const {
    return Object().SiblingIndex();
}

void EyeGlass::ContactBegins(SceneObject& other) {
    CheckVisualAcuityManager* manager = Manager();
    if (&other != eyeToPlaceGlass.Get() || !manager || manager->IsComplete())
        return;
    Object().SetPosition(other.Position());
    manager->DisableEyeGlassesMovements();
    manager->SetBoardImage(Index());
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play(OnTargetState, 0, 0);
    StartRoutine(CheckWhenOnTarget(), manager);
}

Routine EyeGlass::CheckWhenOnTarget() {
    // The judgement waits for "ItemOnTarget" to have played to its end (or to have been left).
    for (;;) {
        // Waiting a frame before the first look keeps the check out of the step in which
        // ContactBegins called Play. A glass without a controller is judged after that one frame.
        co_await Platform::NextFrame{};
        const Platform::AnimationController* animator = _animator.Get();
        if (!animator || !animator->IsInState(OnTargetState) ||
            animator->CurrentNormalizedTime(0) >= 1)
            break;
    }
    CheckTheItem();
}

void EyeGlass::CheckTheItem() {
    CheckVisualAcuityManager* manager = Manager();
    if (!manager)
        return;
    // Started before the judgement, but it acts only after its delay, when the count is up to
    // date. After the last right glass it therefore finds the test complete and leaves the glasses
    // frozen.
    StartRoutine(manager->EnableEyeGlassesMovements(CheckVisualAcuityManager::GlassesBackDelay),
                 manager);
    if (Index() == manager->GetCorrectItemIndex())
        manager->EyeglassFounded();
    else
        manager->WrongItem();
}

void EyeGlass::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "eyeToPlaceGlass", eyeToPlaceGlass);
}

void EyeGlass::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "CheckTheItem", [this] { CheckTheItem(); });
}

void EyeGlass::CheckLayout(std::vector<std::string>& problems) const {
    if (!eyeToPlaceGlass)
        problems.push_back("eyeToPlaceGlass is not set");
    if (!GetComponent<Platform::AnimationController>())
        problems.push_back("the glass has no AnimationController (\"ItemOnTarget\")");
    // Manager() stores what it finds and is not const, so the search is made directly here.
    if (!GetWorld().FindFirst<CheckVisualAcuityManager>(true))
        problems.push_back("the scene has no CheckVisualAcuityManager");
}

}  // namespace Quenby::Popups::MiniGames::CheckVisualAcuity
