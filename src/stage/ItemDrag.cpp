/*
 * Moves a tool between three conditions told apart by isHoldingItem and _itemReleased: held, let
 * go, and resting in its slot. Pointer events and outside calls only change these flags, the scale
 * and the pictures; the movement itself happens in EachFrame, through FollowPointer or ReturnStep.
 * _pressTaken is kept apart from isHoldingItem because code can take the tool out of the hand
 * while the finger is still down. Initialize has to run while the tool lies in its slot at its
 * resting scale, since it records both as the place and size to return to.
 */
#include "stage/ItemDrag.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Common::MainStage::Item::Base {

using Platform::Vec3;

void ItemDrag::Initialize() {
    isHoldingItem = false;
    startPosition = Object().LocalPosition();
    _itemReleased = false;
    originalScale = Object().LocalScale();
}

void ItemDrag::OnCreated() {
    Initialize();
}

void ItemDrag::BeforeFirstFrame() {
    Platform::World& world = GetWorld();
    Platform::SceneObject* marker = world.Find(TopLimitPath);
    if (!marker) {
        // Without the marker there is no height limit; the tool stays usable.
        Platform::Log::Warning("ItemDrag on \"" + Object().Path() + "\": no \"" +
                               std::string(TopLimitPath) +
                               "\" in the scene, tools are not limited");
        _hasTopLimit = false;
        return;
    }
    // The limit is kept in screen pixels because FollowPointer compares it with the pointer before
    // converting to world space.
    _topLimit = world.GetCamera().WorldToScreen(marker->Position());
    _hasTopLimit = true;
}

void ItemDrag::EachFrame() {
    float dt = static_cast<float>(GetWorld().DeltaTime());
    // The release of a press this tool took is never lost: one that came while the drag was
    // off (the tray locked) is taken now, before the tool could follow a pointer with no
    // finger on it.
    if (_pressTaken && !PressStillOn()) {
        _pressTaken = false;
        if (isHoldingItem)
            LetGo();
    }
    // Holding is tested first, so a tool caught on its way home follows the finger although
    // _itemReleased is still set.
    if (isHoldingItem)
        FollowPointer(dt);
    else if (returnToStartPosition && _itemReleased)
        ReturnStep(dt);
}

void ItemDrag::FollowPointer(float dt) {
    Platform::World& world = GetWorld();
    Platform::Vec2 pointer = world.GetInput().PointerPosition();
    // The offset is added before the limit is applied, so it is the tool's target that stops at
    // the marker, not the finger.
    Vec3 p{pointer.x + offsetVector.x, pointer.y + offsetVector.y, 0};
    if (_hasTopLimit && p.y >= _topLimit.y)
        p.y = _topLimit.y;
    Vec3 target = world.GetCamera().ScreenToWorld({p.x, p.y, FollowDepth});
    // Each frame covers a share of what remains: speed 10 and a frame of 0.02 s give 0.2, so a
    // distance of 100 becomes 80, then 64. The tool trails the finger and slows as it nears it.
    Object().SetPosition(Platform::Lerp(Object().Position(), target, draggingSpeed * dt));
}

// Works in local space, so the slot stays right when the tray itself moves. Speed 15 and a frame
// of 0.02 s give 15 * 0.02 / 1.5 = 0.2 of the remaining way.
void ItemDrag::ReturnStep(float dt) {
    Vec3 home{startPosition.x, startPosition.y, HomeDepth};
    Vec3 now = Platform::Lerp(Object().LocalPosition(), home, draggingSpeed * dt / ReturnSlowdown);
    Object().SetLocalPosition(now);
    // A share below 1 never closes the gap completely, so the snap is what ends the return. The
    // scale is restored here whatever scaleWhenGrabbed says, which also undoes a scale set by
    // other code.
    if (Platform::Distance(now, home) < SettleDistance) {
        Object().SetLocalPosition(home);
        _itemReleased = false;
        Object().SetLocalScale(originalScale);
    }
}

// The two pictures are switched as opposites; one that is not set is skipped.
void ItemDrag::ShowHeldPicture(bool held) {
    if (!itemHasHoldingImage)
        return;
    if (Platform::SceneObject* h = holdingImageObject.Get())
        h->SetActive(held);
    if (Platform::SceneObject* r = releaseImageObject.Get())
        r->SetActive(!held);
}

void ItemDrag::OnPointerPressed(const Platform::PointerEvent&) {
    // A disabled tool leaves _pressTaken unset, so EachFrame expects no release for a press it
    // ignored.
    if (!IsActiveAndEnabled())
        return;
    _pressTaken = true;
    isHoldingItem = true;
    if (scaleWhenGrabbed)
        Object().SetLocalScale(scaleVector);
    ShowHeldPicture(true);
}

void ItemDrag::OnPointerReleased(const Platform::PointerEvent&) {
    _pressTaken = false;
    if (!IsActiveAndEnabled())
        return;
    LetGo();
}

void ItemDrag::LetGo() {
    isHoldingItem = false;
    if (scaleWhenGrabbed)
        Object().SetLocalScale(originalScale);
    // This only marks the tool. EachFrame brings it home if returnToStartPosition is set;
    // otherwise this class leaves it where it was dropped.
    _itemReleased = true;
    ShowHeldPicture(false);
}

bool ItemDrag::PressStillOn() const {
    // The pressed object may be a child of the tool, such as one of its pictures, so the parents
    // are searched up to this object. With nothing pressed the loop does not run and the answer is
    // false.
    for (const Platform::SceneObject* o = GetWorld().Ui().PressedObject(); o; o = o->Parent())
        if (o == &Object())
            return true;
    return false;
}

// Leaves _pressTaken as it is, because the finger may still be down; it is cleared when that press
// ends. Until then isHoldingItem is false, so the tool does not follow the finger.
void ItemDrag::ReleaseHoldingItem() {
    isHoldingItem = false;
    returnToStartPosition = true;
    _itemReleased = true;
    if (scaleWhenGrabbed)
        Object().SetLocalScale(originalScale);
    ShowHeldPicture(false);
}

void ItemDrag::ApplicationPaused(bool) {
    // The finger's release is never seen while the app is away, so the tool is dropped here
    // (the press's own release has come already; a tool held by code is let go the same way).
    _pressTaken = false;
    if (isHoldingItem)
        ShowHeldPicture(false);
    isHoldingItem = false;
    if (scaleWhenGrabbed)
        Object().SetLocalScale(originalScale);
    // Set even if the tool was not held: with returnToStartPosition on, ReturnStep then settles it
    // in its slot and clears the flag.
    _itemReleased = true;
}

void ItemDrag::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "draggingSpeed", draggingSpeed);
    Describe(v, "isHoldingItem", isHoldingItem);
    Describe(v, "startPosition", startPosition);
    Describe(v, "offsetVector", offsetVector);
    Describe(v, "scaleWhenGrabbed", scaleWhenGrabbed);
    Describe(v, "scaleVector", scaleVector);
    Describe(v, "itemHasHoldingImage", itemHasHoldingImage);
    Describe(v, "holdingImageObject", holdingImageObject);
    Describe(v, "releaseImageObject", releaseImageObject);
    Describe(v, "originalScale", originalScale);
    Describe(v, "returnToStartPosition", returnToStartPosition);
}

void ItemDrag::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "Initialize", [this] { Initialize(); });
    Platform::Operation(v, "ReleaseHoldingItem", [this] { ReleaseHoldingItem(); });
}

void ItemDrag::CheckLayout(std::vector<std::string>& problems) const {
    const std::string where = "ItemDrag on \"" + Object().Path() + "\": ";
    // Looks the marker up afresh, since _hasTopLimit has no meaning before BeforeFirstFrame has
    // run. In play a missing marker only costs the height limit.
    if (!GetWorld().Find(TopLimitPath))
        problems.push_back(where + "the scene has no \"" + std::string(TopLimitPath) + "\"");
    if (itemHasHoldingImage) {
        if (!holdingImageObject)
            problems.push_back(where + "holdingImageObject is not set");
        if (!releaseImageObject)
            problems.push_back(where + "releaseImageObject is not set");
    }
}

}  // namespace Common::MainStage::Item::Base
