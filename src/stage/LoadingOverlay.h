#pragma once
// The loading overlay that covers a scene change: a panel group whose child 0 has an animation
// controller with the states "LoadingArriving" (it closes over the screen) and
// "LoadingDeparting" (it opens again in the next scene). The stages and the menus leave their
// scenes through the same routine.

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Platform {
class AnimationController;
}

namespace Common {

class LoadingOverlay {
public:
    static constexpr double ArrivalSeconds = 2;
    // By then "LoadingArriving" covers the whole screen: the next scene is prepared behind it.
    static constexpr double CoveredSeconds = 0.5;

    // The controller of the overlay's child 0, or nullptr.
    static Platform::AnimationController* Curtain(const Platform::SceneObject* overlay);
    // Makes the overlay block input everywhere (or let it through again).
    static void SetBlocksInput(Platform::SceneObject& overlay, bool blocks);

    // Blocks input, plays "LoadingArriving", waits 2 s and loads `target` (asking the world to
    // prepare it once the screen is covered). Without an overlay
    // nothing happens and no scene is loaded. A target missing from the build is logged (under
    // `owner`'s name) and the overlay departs again, so the scene never stays covered. Start it
    // on the component that leaves: StartRoutine(LoadingOverlay::Transition(...)).
    static Platform::Routine Transition(Platform::Ref<Platform::SceneObject> overlay,
                                        std::string target, std::string owner);
};

}  // namespace Common
