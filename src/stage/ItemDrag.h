#pragma once
// Lets the player pick up a tool with a finger, carry it and let it go. It only moves the tool:
// it follows the pointer while held (never above the "Canvas/TopLimit" marker), swaps the held
// and released pictures, scales the tool while held and glides it back to its tray slot when
// told to. A disabled ItemDrag neither follows the pointer nor reacts to presses; the healing
// tools treat such a tool as out of play.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ui.h"

namespace Common::MainStage::Item::Base {

class ItemDrag : public Platform::Component,
                 public Platform::TouchControl,
                 public Platform::PointerPressedHandler,
                 public Platform::PointerReleasedHandler {
    CLINIC_COMPONENT(ItemDrag)
public:
    // Follow factor per second: each frame the tool covers draggingSpeed × frame time of the
    // remaining distance (clamped to all of it).
    float draggingSpeed = 0;
    // The player holds the tool (tools that move it themselves set it too).
    bool isHoldingItem = false;
    // Local position in the parent when created: the tool's tray slot (x and y are used).
    Platform::Vec3 startPosition{};
    // Added to the pointer's screen position (pixels) so the tool sits beside the finger.
    Platform::Vec3 offsetVector{};
    bool scaleWhenGrabbed = false;
    Platform::Vec3 scaleVector{};  // local scale while held
    bool itemHasHoldingImage = false;
    Platform::Ref<Platform::SceneObject> holdingImageObject;
    Platform::Ref<Platform::SceneObject> releaseImageObject;
    // Local scale when created; restored whenever the tool is let go.
    Platform::Vec3 originalScale{};
    // A released tool glides back to startPosition. ReleaseHoldingItem always sets it.
    bool returnToStartPosition = false;

    // Depth of a tool resting in its slot, whatever startPosition.z was.
    static constexpr float HomeDepth = 10;
    // Depth in front of the camera at which a held tool follows the pointer.
    static constexpr float FollowDepth = 100;
    // Returning is this many times slower than following.
    static constexpr float ReturnSlowdown = 1.5f;
    // Closer than this to its slot, a returning tool snaps into it.
    static constexpr float SettleDistance = 0.2f;

    // Takes the tool's current place and scale as its slot and resting scale.
    void Initialize();
    // Takes the tool out of the player's hand; it glides home even while the finger is down.
    void ReleaseHoldingItem();
    // Let go and not yet back in the slot.
    bool ItemReleased() const { return _itemReleased; }

    void OnPointerPressed(const Platform::PointerEvent& e) override;
    void OnPointerReleased(const Platform::PointerEvent& e) override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "Initialize", "ReleaseHoldingItem".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

    static constexpr std::string_view TopLimitPath = "Canvas/TopLimit";

protected:
    void OnCreated() override;
    // Measures the top-limit marker's screen height once.
    void BeforeFirstFrame() override;
    void EachFrame() override;
    // Pausing and resuming both drop the tool.
    void ApplicationPaused(bool paused) override;

private:
    void FollowPointer(float dt);
    void ReturnStep(float dt);
    void ShowHeldPicture(bool held);
    // The pointer's release: not held, resting scale, released picture, on its way home.
    void LetGo();
    // The press this tool took is still down.
    bool PressStillOn() const;

    bool _itemReleased = false;
    // The press now down was taken by this tool (its release is due).
    bool _pressTaken = false;
    Platform::Vec3 _topLimit{};
    // A scene without the marker lets tools go anywhere (warned once, before the first frame).
    bool _hasTopLimit = false;
};

}  // namespace Common::MainStage::Item::Base
