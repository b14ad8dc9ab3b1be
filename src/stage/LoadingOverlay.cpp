/*
 * Runs a scene change behind a closing curtain: input is blocked, the next scene is prepared once
 * the screen is covered, then loaded. If loading fails, input and curtain are restored.
 */
#include "stage/LoadingOverlay.h"

#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"

namespace Common {

Platform::AnimationController* LoadingOverlay::Curtain(const Platform::SceneObject* overlay) {
    Platform::SceneObject* curtain = Platform::ChildOf(overlay, 0);
    return curtain ? curtain->GetComponent<Platform::AnimationController>() : nullptr;
}

void LoadingOverlay::SetBlocksInput(Platform::SceneObject& overlay, bool blocks) {
    if (auto* group = overlay.GetComponent<Platform::PanelGroup>())
        group->blocksInput = blocks;
}

// The strings are taken by value because the routine outlives the call that starts it; references
// could dangle after the first wait.
Platform::Routine LoadingOverlay::Transition(Platform::Ref<Platform::SceneObject> overlay,
                                             std::string target, std::string owner) {
    Platform::SceneObject* cover = overlay.Get();
    if (!cover)
        co_return;  // no overlay, no scene change
    SetBlocksInput(*cover, true);
    if (Platform::AnimationController* curtain = Curtain(cover))
        curtain->Play("LoadingArriving", 0, 0);
    co_await Platform::WaitSeconds{CoveredSeconds};
    // The overlay can be destroyed during a wait, so its handle is read again after each one.
    if (!overlay.Get())
        co_return;
    overlay->GetWorld().PrepareScene(target);
    // Waits the remaining 2 - 0.5 = 1.5 s.
    co_await Platform::WaitSeconds{ArrivalSeconds - CoveredSeconds};
    cover = overlay.Get();
    if (!cover)
        co_return;
    if (cover->GetWorld().LoadScene(target))
        co_return;
    Platform::Log::Warning(owner + ": no scene named \"" + target + "\"");
    SetBlocksInput(*cover, false);
    if (Platform::AnimationController* curtain = Curtain(cover))
        curtain->Play("LoadingDeparting", 0, 0);
}

}  // namespace Common
