/*
 * Turns the first tap on a bacterium into a burst, a sound and one step of the manager's
 * countdown. BeforeFirstFrame logs layout problems and stores the manager, which OnPointerPressed
 * then uses; _alreadyClickedOnBacteria limits that work to one tap.
 */
#include "quenby/minigames/EyeBacterias/Bacteria.h"

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"

namespace Quenby::Popups::MiniGames::EyeBacterias {

using Platform::SceneObject;

namespace {

// Each step up is tested, so an object without a parent or grandparent yields nullptr.
EyeBacteriasManager* ManagerTwoLevelsUp(const SceneObject& o) {
    SceneObject* parent = o.Parent();
    SceneObject* grand = parent ? parent->Parent() : nullptr;
    return grand ? grand->GetComponent<EyeBacteriasManager>() : nullptr;
}

}  // namespace

void Bacteria::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("Bacteria on \"" + Object().Path() + "\": " + p);
    _eyeBacteriasManagerScript = ManagerTwoLevelsUp(Object());
}

void Bacteria::OnPointerPressed(const Platform::PointerEvent&) {
    // Without this, tapping the same bacterium twice would take two off the manager's count and
    // finish the game with another one left.
    if (_alreadyClickedOnBacteria)
        return;
    // A missing picture or controller costs only the animation; the sound and the count below
    // still follow.
    if (SceneObject* picture = Object().ChildOrNone(0))
        if (auto* animator = picture->GetComponent<Platform::AnimationController>())
            animator->Play("ExplosionAnimation", 0, 0);
    AudioManager::PlayEffect("BoneMatchedSound");
    if (EyeBacteriasManager* manager = _eyeBacteriasManagerScript.Get())
        manager->NewBacteriaDestroyed();
    _alreadyClickedOnBacteria = true;
}

void Bacteria::CheckLayout(std::vector<std::string>& problems) const {
    if (!ManagerTwoLevelsUp(Object()))
        problems.push_back("no EyeBacteriasManager on the parent's parent");
    const SceneObject* picture = Object().ChildOrNone(0);
    if (!picture || !picture->GetComponent<Platform::AnimationController>())
        problems.push_back("no child 0 with an AnimationController (\"ExplosionAnimation\")");
}

}  // namespace Quenby::Popups::MiniGames::EyeBacterias
