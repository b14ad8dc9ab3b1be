#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "stage/ItemDrag.h"

using namespace Platform;
using Common::MainStage::Item::Base::ItemDrag;
using Testing::TestWorld;

namespace {

// Enough for values that are set directly; positions that pass through the camera are compared
// with 0.01.
constexpr float kNear = 1e-3f;

// A tray slot with one tool in it, a top-limit marker at world height 400, and the pointer driven
// the way a backend drives it.
struct DragScene {
    // The world owns the objects, and the pointers below only refer to them.
    TestWorld t;
    SceneObject* tray;
    SceneObject* tool;
    SceneObject* held;
    SceneObject* released;
    ItemDrag* drag;

    // With false, neither the canvas nor the marker exists, and the drag has to cope without a
    // limit.
    explicit DragScene(bool withTopLimit = true) {
        if (withTopLimit) {
            SceneObject& canvas = t.Make("Canvas");
            t.Make("TopLimit", &canvas).SetLocalPosition({0, 400, 0});
        }
        tray = &t.Make("Tray");
        tray->SetLocalPosition({-200, -300, 0});
        tool = &t.Make("Tool", tray);
        // In the world this is (-200 + 50, -300 - 30) = (-150, -330). The depth of 3 differs from
        // HomeDepth, so going home visibly changes it.
        tool->SetLocalPosition({50, -30, 3});
        tool->AddComponent<Image>().size = {100, 100};
        held = &t.Make("Held", tool);
        released = &t.Make("Released", tool);
        held->SetActive(false);
        drag = &tool->AddComponent<ItemDrag>();
        drag->draggingSpeed = 6;  // 1/10 of the way each 60 fps frame
        drag->scaleWhenGrabbed = true;
        drag->scaleVector = {1.2f, 1.2f, 1};
        drag->itemHasHoldingImage = true;
        drag->holdingImageObject = held;
        drag->releaseImageObject = released;
        drag->returnToStartPosition = true;
        // The first frame comes after the fields and the marker are in place, so the drag starts
        // with its full setup.
        t.Frames(1);
    }

    Vec2 ScreenOf(Vec3 world) const { return t.world.GetCamera().WorldToScreen(world).XY(); }
    float TopLimitScreenY() const { return ScreenOf({0, 400, 0}).y; }
    // Aims at where the tool is now, so it also works for a tool that was dropped away from its
    // slot.
    void Press() {
        t.world.GetInput().QueuePointerDown(ScreenOf(tool->Position()));
        t.Frames(1);
    }
    void MoveTo(Vec2 screen, int frames = 1) {
        t.world.GetInput().QueuePointerMove(screen);
        t.Frames(frames);
    }
    // Lifts the finger where it already is, so the release itself brings no further movement.
    void Release() {
        t.world.GetInput().QueuePointerUp(t.world.GetInput().PointerPosition());
        t.Frames(1);
    }
};

void ExpectNear(Vec3 a, Vec3 b, float tolerance = kNear) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ItemDragTest, CreationTakesTheSlotAndScale) {
    DragScene s;
    ExpectNear(s.drag->startPosition, {50, -30, 3});
    ExpectNear(s.drag->originalScale, {1, 1, 1});
    EXPECT_FALSE(s.drag->isHoldingItem);
    EXPECT_FALSE(s.drag->ItemReleased());
}

TEST(ItemDragTest, HeldToolFollowsThePointerButNeverAboveTheTopLimit) {
    DragScene s;
    s.drag->draggingSpeed = 60;  // a whole frame's factor: the tool lands on its target at once
    s.Press();
    ASSERT_TRUE(s.drag->isHoldingItem);
    EXPECT_TRUE(s.held->ActiveSelf());
    EXPECT_FALSE(s.released->ActiveSelf());
    ExpectNear(s.tool->LocalScale(), {1.2f, 1.2f, 1});

    const Camera& camera = s.t.world.GetCamera();
    struct Case {
        Vec2 pointer;
        float expectedScreenY;
    };
    // Screen y grows upward here, so a larger y than this one lies above the marker.
    const float limit = s.TopLimitScreenY();
    const Case cases[] = {
        {{300, 200}, 200},            // below the marker: free
        {{900, limit + 150}, limit},  // above it: held at its height, x still follows
        {{100, 719}, limit},
    };
    for (const Case& c : cases) {
        // One frame is enough: at 60 fps the factor is 60 / 60 = 1, the whole distance.
        s.MoveTo(c.pointer);
        Vec3 expected =
            camera.ScreenToWorld({c.pointer.x, c.expectedScreenY, ItemDrag::FollowDepth});
        ExpectNear(s.tool->Position(), expected, 0.01f);
    }
}

TEST(ItemDragTest, TheOffsetIsAddedToThePointerBeforeTheTopLimitHoldsTheTool) {
    DragScene s;
    s.drag->draggingSpeed = 60;
    s.Press();
    const Camera& camera = s.t.world.GetCamera();
    const float limit = s.TopLimitScreenY();
    struct Case {
        const char* name;
        Vec2 pointer, offset;  // pixels
        float expectedScreenY;
    };
    // The expected height is the smaller of pointer plus offset and the limit. The first case
    // gives 200 + 120 = 320, the second limit - 60 + 120, which is cut back to the limit, and the
    // third limit + 100 - 150 = limit - 50.
    const Case cases[] = {
        {"below the marker with the offset", {300, 200}, {40, 120}, 320},
        // Limited first, the offset would carry the tool 60 above the marker.
        {"the offset reaches past the marker", {300, limit - 60}, {40, 120}, limit},
        // Limited first, the tool would sit 150 below the marker instead of 50.
        {"a finger above the marker, offset down", {300, limit + 100}, {-40, -150}, limit - 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.drag->offsetVector = {c.offset.x, c.offset.y, 0};
        s.MoveTo(c.pointer);
        Vec3 expected = camera.ScreenToWorld(
            {c.pointer.x + c.offset.x, c.expectedScreenY, ItemDrag::FollowDepth});
        ExpectNear(s.tool->Position(), expected, 0.01f);
    }
}

TEST(ItemDragTest, FollowingCoversItsFractionOfTheDistanceEachFrame) {
    DragScene s;
    s.Press();
    Vec3 before = s.tool->Position();
    Vec2 pointer{900, 300};
    s.MoveTo(pointer);
    Vec3 target =
        s.t.world.GetCamera().ScreenToWorld({pointer.x, pointer.y, ItemDrag::FollowDepth});
    // Speed 6 at 60 fps gives 6 / 60 = 0.1, so one frame covers a tenth of the way and the rest
    // remains.
    ExpectNear(s.tool->Position(), Lerp(before, target, 0.1f), 0.01f);
}

TEST(ItemDragTest, ReleasedToolGlidesHomeSlowerAndSettlesExactlyAtDepthTen) {
    DragScene s;
    s.Press();
    // After 30 frames about 0.9^30, or 4 %, of the way to the pointer is left, so the tool is far
    // from its slot when it is let go.
    s.MoveTo({1000, 500}, 30);
    s.Release();
    EXPECT_FALSE(s.drag->isHoldingItem);
    EXPECT_FALSE(s.held->ActiveSelf());
    EXPECT_TRUE(s.released->ActiveSelf());
    ExpectNear(s.tool->LocalScale(), {1, 1, 1});

    // Frame by frame: 1/15 of the remaining way (1.5 times slower than following) until the
    // tool would come within 0.2 of its slot, then exactly in it.
    const Vec3 home{50, -30, ItemDrag::HomeDepth};
    const float factor = 6.0f / 60.0f / 1.5f;
    int frames = 0;
    while (s.drag->ItemReleased() && frames < 600) {
        // Worked out before the frame runs, from the position the drag itself will start from. The
        // depth glides along with x and y.
        Vec3 predicted = Lerp(s.tool->LocalPosition(), home, factor);
        s.t.Frames(1);
        ++frames;
        // The check uses the predicted position, not the current one: the tool jumps the last bit
        // in the same frame in which the glide would have brought it close enough. Without that
        // jump it would only ever approach the slot.
        if (Distance(predicted, home) < ItemDrag::SettleDistance) {
            EXPECT_EQ(s.tool->LocalPosition(), home);
            EXPECT_FALSE(s.drag->ItemReleased()) << "settles in the frame it comes within 0.2";
        } else {
            ExpectNear(s.tool->LocalPosition(), predicted, 0.01f);
            ASSERT_TRUE(s.drag->ItemReleased()) << "settled early, at frame " << frames;
        }
    }
    // The limit keeps a tool that never settles from looping for ever. A way of 1000 units shrinks
    // below 0.2 after about 124 frames.
    EXPECT_LT(frames, 600);
    EXPECT_EQ(s.tool->LocalScale(), (Vec3{1, 1, 1}));
    s.t.Frames(10);
    EXPECT_EQ(s.tool->LocalPosition(), home) << "a settled tool stays put";
}

TEST(ItemDragTest, ToolDroppedWithoutReturnStaysWhereItWasLeft) {
    DragScene s;
    s.drag->returnToStartPosition = false;
    s.Press();
    s.MoveTo({1000, 500}, 30);
    s.Release();
    // The slot is left out of play here, so the position must be exactly the same a second later.
    Vec3 dropped = s.tool->Position();
    s.t.Frames(60);
    EXPECT_EQ(s.tool->Position(), dropped);
    s.Press();
    EXPECT_TRUE(s.drag->isHoldingItem) << "picked up again where it lies";
}

TEST(ItemDragTest, ReleaseHoldingItemTakesTheToolFromAFingerStillDown) {
    DragScene s;
    s.drag->returnToStartPosition = false;  // the release turns returning on anyway
    s.Press();
    s.MoveTo({1000, 500}, 30);
    s.drag->ReleaseHoldingItem();
    EXPECT_TRUE(s.drag->returnToStartPosition);
    EXPECT_FALSE(s.held->ActiveSelf());
    EXPECT_TRUE(s.released->ActiveSelf());
    ExpectNear(s.tool->LocalScale(), {1, 1, 1});

    // The finger keeps moving; the tool goes home regardless.
    const Vec3 home{50, -30, ItemDrag::HomeDepth};
    // Five frames at 1/15 each cover about 29 % of this distance, so the tool must be clearly
    // nearer afterwards although the pointer moves elsewhere.
    float distance = Distance(s.tool->LocalPosition(), home);
    s.MoveTo({1100, 200}, 5);
    EXPECT_LT(Distance(s.tool->LocalPosition(), home), distance);
    EXPECT_FALSE(s.drag->isHoldingItem);

    // The finger's own release later only sets the flags again.
    s.Release();
    EXPECT_FALSE(s.drag->isHoldingItem);
    EXPECT_TRUE(s.drag->ItemReleased());
    // Five seconds are 300 frames, ample time to settle even though the late release set the flags
    // again.
    s.t.Seconds(5);
    EXPECT_EQ(s.tool->LocalPosition(), home);
}

// Another part of the tool that hears the finger's release, as a healing tool does, and its click.
class ReleaseCounter : public Component, public PointerReleasedHandler, public PointerClickHandler {
    CLINIC_COMPONENT(ReleaseCounter)
public:
    int releases = 0;
    int clicks = 0;
    void OnPointerReleased(const PointerEvent&) override { ++releases; }
    void OnPointerClick(const PointerEvent&) override { ++clicks; }
};

TEST(ItemDragTest, PausingOrResumingDropsTheHeldTool) {
    for (bool pause : {true, false}) {
        for (bool returns : {true, false}) {
            SCOPED_TRACE(std::string(pause ? "pause" : "resume") + (returns ? ", returns" : ""));
            DragScene s;
            auto& counter = s.tool->AddComponent<ReleaseCounter>();
            s.drag->returnToStartPosition = returns;
            s.Press();
            s.MoveTo({1000, 500}, 30);
            if (pause)
                s.t.world.GetInput().QueuePause();
            else
                s.t.world.GetInput().QueueResume();
            s.t.Frames(1);
            EXPECT_FALSE(s.drag->isHoldingItem);
            EXPECT_TRUE(s.drag->ItemReleased());
            ExpectNear(s.tool->LocalScale(), {1, 1, 1});
            EXPECT_FALSE(s.held->ActiveSelf());
            EXPECT_TRUE(s.released->ActiveSelf());
            // A pause ends the press as a release would, without a click; the finger's own
            // release after it comes to nothing.
            EXPECT_EQ(counter.releases, pause ? 1 : 0);
            s.Release();
            EXPECT_EQ(counter.releases, 1);
            if (pause) {
                EXPECT_EQ(counter.clicks, 0);
            }
            EXPECT_EQ(s.drag->returnToStartPosition, returns);
            Vec3 dropped = s.tool->LocalPosition();
            s.t.Seconds(5);
            if (returns)
                EXPECT_EQ(s.tool->LocalPosition(), (Vec3{50, -30, ItemDrag::HomeDepth}));
            else
                EXPECT_EQ(s.tool->LocalPosition(), dropped);
        }
    }
}

TEST(ItemDragTest, DisabledDragIgnoresPressesAndStaysInPlace) {
    DragScene s;
    s.drag->SetEnabled(false);
    Vec3 before = s.tool->LocalPosition();
    s.Press();
    s.MoveTo({1000, 500}, 20);
    EXPECT_FALSE(s.drag->isHoldingItem);
    EXPECT_EQ(s.tool->LocalPosition(), before);
    EXPECT_EQ(s.tool->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_FALSE(s.held->ActiveSelf());
    s.Release();
    // A press that was ignored has nothing to release, so the flag that would start a glide stays
    // unset.
    EXPECT_FALSE(s.drag->ItemReleased());
}

// The drag switched off while the tool is held (the tray locked) and back on after the finger
// went up: the release that came in between is not lost, and the tool does not follow a
// pointer with no button down.
TEST(ItemDragTest, AReleaseWhileTheDragIsOffIsKept) {
    DragScene s;
    s.Press();
    s.MoveTo({700, 500}, 5);
    s.drag->SetEnabled(false);
    s.Release();
    const Vec3 at = s.tool->Position();
    s.drag->SetEnabled(true);
    s.MoveTo({200, 600}, 30);
    EXPECT_FALSE(s.drag->isHoldingItem);
    EXPECT_GT(Distance(s.tool->Position(), at), 1.0f) << "it glides home";
    EXPECT_LT(s.tool->Position().x, at.x + 1) << "not after the pointer";
}

TEST(ItemDragTest, SceneWithoutTopLimitWarnsOnceAndLeavesTheHeightFree) {
    // Has to exist before the scene, because the warning is logged while the scene is being built.
    LogCapture logs;
    DragScene s(false);
    EXPECT_EQ(logs.Count("Canvas/TopLimit"), 1u);
    s.drag->draggingSpeed = 60;
    s.Press();
    s.MoveTo({640, 700});
    EXPECT_NEAR(s.ScreenOf(s.tool->Position()).y, 700, 0.01f);
    s.t.Frames(10);
    // Ten more frames and a hold have used the missing limit by now, and the warning still stands
    // alone.
    EXPECT_EQ(logs.Count("Canvas/TopLimit"), 1u);
}

}  // namespace
