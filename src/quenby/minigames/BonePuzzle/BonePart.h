#pragma once
// A piece of the bone puzzle, or the place where one belongs; a piece and its place share a
// boneIndex. A piece follows the finger through its ItemDrag; its contact area is on only while
// it is held. Let go anywhere else, it returns to where it started; touching its own place while
// held, it snaps in: it moves under the place's parent, glides onto the place, can no longer be
// dragged, and the puzzle counts it. A place only plays "BonesSuccess".

#include <string>
#include <vector>

#include "platform/core/Contacts.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/ItemDrag.h"

namespace Quenby::Popups::MiniGames::BonePuzzle {

class BonesPuzzleGameManager;

class BonePart : public Platform::Component,
                 public Platform::PointerPressedHandler,
                 public Platform::PointerReleasedHandler {
    CLINIC_COMPONENT(BonePart)
public:
    // Pairs a piece with its place.
    int boneIndex = 0;
    // The piece sits in its place.
    bool boneMatched = false;
    // Local position before the first frame: where the piece returns to.
    Platform::Vec3 startPosition{};
    bool holdingThisPart = false;
    // True on a movable piece, false on a place.
    bool part = false;

private:
    Platform::Ref<Common::MainStage::Item::Base::ItemDrag> _itemDragScript;
    Platform::Ref<Platform::ContactArea> _contactArea;
    Platform::Ref<BonesPuzzleGameManager> _bonesPuzzleGameManager;
    // Where the piece lay in the popup before it was ever matched, and how its drag was set.
    Platform::Ref<Platform::SceneObject> _startParent;
    int _startSiblingIndex = 0;
    float _startDraggingSpeed = 0;
    bool _startScaleWhenGrabbed = false;

public:
    // Within this distance (canvas units) of its start a returning piece is there.
    static constexpr float HomeDistance = 2;
    static constexpr double ReturnStepSeconds = 0.01;
    // Within this distance of its place a gliding piece is put on it.
    static constexpr float PlaceDistance = 0.02f;
    static constexpr double GlideStepSeconds = 0.02;
    static constexpr float GlideRate = 15;

    // Starts the return routine (a piece let go away from its place).
    void ReturnToStartPosition();
    // The glide onto a place at `target` (local position in the place's parent).
    Platform::Routine PlaceBoneAtRightPosition(Platform::Vec3 target);
    // The longest step (canvas units) of the return: screen dots per inch × 1000 / 96, with a
    // screen that reports no density taken as 96.
    float ReturnStep() const;
    // Puts a piece back as it was before the first frame: its parent and place, draggable with its
    // own speed, contact area off, nothing matched or held. The puzzle does it at each opening.
    void PutBack();

    void OnPointerPressed(const Platform::PointerEvent& e) override;
    void OnPointerReleased(const Platform::PointerEvent& e) override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // A piece needs an ItemDrag and a contact area; a place an AnimationController.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
    void ContactBegins(Platform::SceneObject& other) override;

private:
    Platform::Routine ReturnRoutine();
    void SetContactArea(bool enabled);
};

}  // namespace Quenby::Popups::MiniGames::BonePuzzle
