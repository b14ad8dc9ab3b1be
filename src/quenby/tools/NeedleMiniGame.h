#pragma once
// The sewing popup's needle. The player drags it through the stitch points of the wound: a
// stitch is made by passing a thread's entry point ("NeedleInput") and then, in the same stroke,
// the same thread's exit point ("NeedleOutput"). Each stitch moves the wound on ("FirstStich",
// "SecondStich", "ThirdStich") with "WoundSewed"; when every thread is sewn the stage's needle is
// told, and the popup celebrates and closes 3 s later. It starts clean each time it opens.
//
// A thread has a controller ("EmptyThread", "Stiched") and its entry and exit points as its
// children 2 and 3.

#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/MiniGame.h"

namespace Quenby::MainStage::Item::Needle {

class NeedleMiniGame : public Common::MainStage::MiniGame,
                       public Platform::PointerPressedHandler,
                       public Platform::PointerDraggedHandler,
                       public Platform::PointerReleasedHandler {
    CLINIC_COMPONENT(NeedleMiniGame)
public:
    std::vector<Platform::Ref<Platform::SceneObject>> threadsToSew;
    // Added to the pointer's screen position (pixels) while the needle is dragged.
    Platform::Vec2 needleDragHoldingPoint{};
    // The wound picture: "EmptyWound", "FirstStich", "SecondStich", "ThirdStich".
    Platform::Ref<Platform::AnimationController> woundAnimator;
    // The needle tool on the stage.
    Platform::Ref<Platform::SceneObject> needleItem;
    // Closes the popup without finishing.
    Platform::Ref<Platform::Button> closeButton;

private:
    Platform::Ref<Platform::SceneObject> _lastInputNeedleGotThorough;
    Platform::Ref<Platform::SceneObject> _lastOutputNeedleGotThorough;
    int _threadsSewed = 0;
    // Where the needle rests when the popup opens (local position).
    Platform::Vec3 _restingPosition{};

public:
    static constexpr std::string_view InputName = "NeedleInput";
    static constexpr std::string_view OutputName = "NeedleOutput";
    static constexpr double CloseDelay = 3;
    // Depth of the dragged needle in front of the camera.
    static constexpr float DragDepth = 100;

    // Forgets the points passed in this stroke.
    void ResetNeedleSew();
    bool AreAllThreadsAreSewed() const;
    // No thread sewn: every thread empty with its points, the wound empty.
    void ResetMiniGame();
    // Celebration, then 3 s later the popup closes and starts clean. A routine of this game.
    Platform::Routine MiniGameCompleted();
    // The close button: everything sewn so far is undone and the popup closes.
    void CloseMiniGame();
    int ThreadsSewed() const { return _threadsSewed; }

    // A fresh start at each opening: clean wound, the needle back at its place.
    void PopupOpened() override;

    void OnPointerPressed(const Platform::PointerEvent& e) override;
    void OnPointerDragged(const Platform::PointerEvent& e) override;
    void OnPointerReleased(const Platform::PointerEvent& e) override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "ResetNeedleSew", "ResetMiniGame", "CloseMiniGame".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
    // The stitch rule.
    void ContactBegins(Platform::SceneObject& other) override;

private:
    std::string Where() const;
};

}  // namespace Quenby::MainStage::Item::Needle
