#pragma once
// Popups made in code for the tests, as the scenes have them: a panel group with a rectangle
// resting off the screen, see-through, not interactable and letting input through while closed,
// and a controller with the boolean "IsOpen".

#include "TestAnimation.h"
#include "platform/core/Animation.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ui.h"

namespace Testing {

// Makes `o` a closed popup resting at `restingAt` (its rectangle's anchored position).
inline Platform::SceneObject& ClosedPopup(Platform::SceneObject& o, Platform::Vec2 restingAt) {
    o.AddRect().anchoredPosition = restingAt;
    auto& group = o.AddComponent<Platform::PanelGroup>();
    group.alpha = 0;
    group.interactable = false;
    group.blocksInput = false;
    Animated(o, {}, true);
    return o;
}

// Whether the popup's controller says it is open.
inline bool IsOpen(const Platform::SceneObject& popup) {
    return popup.GetComponent<Platform::AnimationController>()->GetBool("IsOpen");
}

}  // namespace Testing
