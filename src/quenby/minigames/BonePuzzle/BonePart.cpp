/*
 * Serves both sides of a bone puzzle, told apart by `part`: set for a piece that is held and
 * moved, clear for the place it belongs in. A press turns on the piece's contact area; touching a
 * place with the same boneIndex then snaps the piece in and tells the manager, while a release
 * before that sends it back to its start. Both movements are routines that shift the local
 * position step by step. PutBack undoes a match from the values BeforeFirstFrame recorded, so that
 * must have run first.
 */
#include "quenby/minigames/BonePuzzle/BonePart.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/World.h"
#include "quenby/minigames/BonePuzzle/BonesPuzzleGameManager.h"

namespace Quenby::Popups::MiniGames::BonePuzzle {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::MoveTowards;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Vec3;

namespace {

// The screen density a screen that reports none is taken to have.
constexpr float kDefaultDpi = 96;

}  // namespace

void BonePart::BeforeFirstFrame() {
    _itemDragScript = GetComponent<ItemDrag>();
    _contactArea = GetComponent<Platform::ContactArea>();
    startPosition = Object().LocalPosition();
    _bonesPuzzleGameManager = GetWorld().FindFirst<BonesPuzzleGameManager>(true);
    _startParent = Object().Parent();
    _startSiblingIndex = Object().SiblingIndex();
    // These are recorded before a match can overwrite them. A place may have no drag, so a missing
    // one is passed over.
    if (const ItemDrag* drag = _itemDragScript.Get()) {
        _startDraggingSpeed = drag->draggingSpeed;
        _startScaleWhenGrabbed = drag->scaleWhenGrabbed;
    }
    // A piece's contact area is on only while it is held.
    if (part)
        SetContactArea(false);
}

void BonePart::SetContactArea(bool enabled) {
    if (Platform::ContactArea* area = _contactArea.Get())
        area->SetEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// The finger

void BonePart::OnPointerPressed(const Platform::PointerEvent&) {
    if (!part || boneMatched)
        return;
    holdingThisPart = true;
    SetContactArea(true);
}

void BonePart::OnPointerReleased(const Platform::PointerEvent&) {
    // A piece can be matched while still held. The release that follows must do nothing, or the
    // return routine would pull the piece out of its place.
    if (!part || boneMatched)
        return;
    holdingThisPart = false;
    SetContactArea(false);
    ReturnToStartPosition();
}

void BonePart::ReturnToStartPosition() {
    StartRoutine(ReturnRoutine());
}

// The step grows with the screen density: 1000 units at 96 dpi, 2000 at 192.
float BonePart::ReturnStep() const {
    float dpi = GetWorld().GetScreen().dpi;
    // A density of 0 would give steps of 0 and a piece that never arrives.
    if (!(dpi > 0))
        dpi = kDefaultDpi;
    return dpi * 1000 / 96;
}

Routine BonePart::ReturnRoutine() {
    // A piece let go within HomeDistance of its start stays where it is.
    while (Platform::Distance(Object().LocalPosition(), startPosition) >= HomeDistance) {
        Object().SetLocalPosition(
            MoveTowards(Object().LocalPosition(), startPosition, ReturnStep()));
        // The distance is checked after the wait, and a piece exactly HomeDistance away is also
        // set home, which ends the loop.
        co_await Platform::WaitSeconds{ReturnStepSeconds};
        if (Platform::Distance(Object().LocalPosition(), startPosition) <= HomeDistance)
            Object().SetLocalPosition(startPosition);
    }
}

// ---------------------------------------------------------------------------------------------
// Snapping into the place

void BonePart::ContactBegins(SceneObject& other) {
    // Only the piece acts on a contact: a place leaves at `!part`, so a match is handled once even
    // if both sides are told of it.
    const BonePart* place = other.GetComponent<BonePart>();
    if (!place || place->boneIndex != boneIndex || !part || boneMatched)
        return;
    // The piece joins the place's parent first, so that the place's local position, passed to the
    // glide, means the same point for both.
    Object().SetParent(other.Parent(), true);
    StartRoutine(PlaceBoneAtRightPosition(other.LocalPosition()));
    // From here on further contacts, presses and releases return early, until PutBack clears the
    // flag.
    boneMatched = true;
    if (ItemDrag* drag = _itemDragScript.Get()) {
        drag->draggingSpeed = 0;
        drag->scaleWhenGrabbed = false;
    }
    SetContactArea(false);
    AudioManager::PlayEffect("BoneMatchedSound");
    if (auto* success = other.GetComponent<Platform::AnimationController>())
        success->Play("BonesSuccess", 0, 0);
    // The glide may still be under way when the manager is told.
    if (BonesPuzzleGameManager* manager = _bonesPuzzleGameManager.Get())
        manager->NewBonePlaced();
}

Routine BonePart::PlaceBoneAtRightPosition(Vec3 target) {
    if (ItemDrag* drag = _itemDragScript.Get())
        drag->SetEnabled(false);
    for (;;) {
        Vec3 here = Object().LocalPosition();
        // Only x and y are compared, because z is held at 0 during the glide and takes the
        // target's value at the end.
        if ((here.XY() - target.XY()).Length() <= PlaceDistance)
            break;
        // Each step covers the fraction t of what is left: with t = 0.5, a distance of 100 becomes
        // 50, then 25. It shrinks without reaching 0, hence PlaceDistance and the final exact
        // placement. The cap of 1 keeps a long frame from overshooting.
        float t = std::min(static_cast<float>(GetWorld().DeltaTime()) * GlideRate, 1.0f);
        Platform::Vec2 next = here.XY() + (target.XY() - here.XY()) * t;
        Object().SetLocalPosition({next.x, next.y, 0});
        co_await Platform::WaitSeconds{GlideStepSeconds};
    }
    Object().SetLocalPosition(target);
}

// ---------------------------------------------------------------------------------------------
// Reset

void BonePart::PutBack() {
    // Stopped first, or a glide or return still under way would go on moving the piece after the
    // reset.
    StopAllRoutines();
    boneMatched = false;
    holdingThisPart = false;
    // Only a piece that changed parent needs its old one back. This comes before the position is
    // set, as startPosition is relative to that parent. A negative index is raised to 0, since as
    // size_t it would become huge.
    if (SceneObject* parent = _startParent.Get(); parent && Object().Parent() != parent) {
        Object().SetParent(parent);
        Object().SetSiblingIndex(static_cast<size_t>(std::max(_startSiblingIndex, 0)));
    }
    Object().SetLocalPosition(startPosition);
    if (ItemDrag* drag = _itemDragScript.Get()) {
        drag->draggingSpeed = _startDraggingSpeed;
        drag->scaleWhenGrabbed = _startScaleWhenGrabbed;
        // A piece matched under the finger was never let go by its drag.
        drag->isHoldingItem = false;
        // The glide turned the drag off.
        drag->SetEnabled(true);
    }
    if (part)
        SetContactArea(false);
    SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void BonePart::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "boneIndex", boneIndex);
    Describe(v, "boneMatched", boneMatched);
    // BeforeFirstFrame overwrites this with the object's own position, whatever was loaded.
    Describe(v, "startPosition", startPosition);
    Describe(v, "holdingThisPart", holdingThisPart);
    Describe(v, "part", part);
}

// A piece can report both missing components at once; a place lacking both reports only the
// AnimationController.
void BonePart::CheckLayout(std::vector<std::string>& problems) const {
    if (part) {
        if (!GetComponent<ItemDrag>())
            problems.push_back("a piece has no ItemDrag");
        if (!GetComponent<Platform::ContactArea>())
            problems.push_back("a piece has no ContactArea");
    } else if (!GetComponent<Platform::AnimationController>()) {
        problems.push_back("a place has no AnimationController (\"BonesSuccess\")");
    } else if (!GetComponent<Platform::ContactArea>()) {
        problems.push_back("a place has no ContactArea");
    }
}

}  // namespace Quenby::Popups::MiniGames::BonePuzzle
