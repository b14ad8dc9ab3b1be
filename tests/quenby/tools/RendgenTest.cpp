/*
 * Checks a tool that parks on its injury at the first near touch, opens a puzzle two seconds later
 * and goes home when the puzzle is handed back. Parking follows the injury if it moves, in steps
 * of limited length, and a separate bones picture is held at a fixed offset from a reference
 * object. The result passed to the finishing routine decides whether the tool may be tried again
 * or is done. The injury stays in the tool's list either way, so being done does not depend on an
 * empty list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/Rendgen.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Rendgen;
using Testing::ToolScene;

namespace {

struct RendgenScene : ToolScene {
    Rendgen* xray = nullptr;
    SceneObject* bones = nullptr;
    RendgenScene() {
        audio->rendgenSound = Clip("RendgenSound");
        // The X-ray's injury has its indicator as child 0.
        bones = &t.Make("Bones", canvas);
        xray = &MakeTool<Rendgen>(0, {0}, [&](Rendgen& r) {
            r.miniGamePopup = colorTest;
            r.bonesImage = bones;
            // The reference object is the second wound and not the target, so a test can move one
            // without the other.
            r.rendgenPos = wounds[1].object;
            r.rendgenImgOffset = {10, -20, 0};
            r.Object().Child(0)->GetComponent<AnimationController>()->controller =
                Testing::MakeController({"RendgenActive", "RendgenActiveReverse"});
        });
    }
    // Read from the injury at each call, so it follows the target when a test moves it.
    Vec3 Goal() const { return wounds[0].object->LocalPosition(); }
};

TEST(RendgenTest, ATouchNearTheTargetParksAtOnceAndThePuzzleOpensTwoSecondsLater) {
    LogCapture logs;
    RendgenScene s;
    s.Events();
    // Not held: a touch from 5 units away is enough.
    s.Place(*s.xray, {s.Goal().x + 5, s.Goal().y - 3});
    s.t.Frames(1);
    const Vec3 p = s.xray->Object().LocalPosition();
    EXPECT_EQ(p.XY(), s.Goal().XY());
    EXPECT_EQ(p.z, 0) << "parked at depth 0";
    EXPECT_FALSE(s.DragOf(*s.xray).Enabled());
    EXPECT_EQ(s.Events({"anim:Rendgen", "once:"}),
              (std::vector<std::string>{"anim:RendgenActive", "once:RendgenSound"}));

    const double parked = s.t.world.Time();
    s.FramesUntil([&] { return s.stage->CurrentlyOpenPopup() != nullptr; });
    EXPECT_NEAR(s.t.world.Time() - parked, 2, 1.5 / 60);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.colorTest));
    // The popup arrives first and the reverse animation starts after it. The parking sound was
    // read above and must not come again.
    EXPECT_EQ(s.Events({"anim:Rendgen", "once:"}),
              (std::vector<std::string>{"once:PopupArrive", "anim:RendgenActiveReverse"}));
    EXPECT_EQ(s.Operations(), 0);
}

TEST(RendgenTest, AMovingTargetIsFollowedInStepsOfAtMost1600Units) {
    LogCapture logs;
    RendgenScene s;
    s.Place(*s.xray, {s.Goal().x + 50, s.Goal().y});
    s.t.Frames(1);
    ASSERT_TRUE(s.xray->IsParking());
    // From (-200, 200) this is a jump of about 4205 units. At 1600 a step it takes at least three
    // steps: two cover only 3200.
    s.wounds[0].object->SetLocalPosition({-4000, 2000, 0});
    Vec3 last = s.xray->Object().LocalPosition();
    float longest = 0;
    int steps = 0;
    for (int frame = 0; frame < 60 && s.xray->Object().LocalPosition().XY() != s.Goal().XY();
         ++frame) {
        s.t.Frames(1);
        const Vec3 now = s.xray->Object().LocalPosition();
        // Frames without movement are not counted as steps.
        if (now.XY() != last.XY())
            ++steps;
        longest = std::max(longest, Distance(now, last));
        last = now;
    }
    EXPECT_EQ(last.XY(), s.Goal().XY());
    EXPECT_GE(steps, 3);
    // The extra 0.01 leaves room for float rounding.
    EXPECT_LE(longest, 1600.01f);
}

TEST(RendgenTest, TheBonesPictureKeepsItsPlaceBesideTheReferencePoint) {
    LogCapture logs;
    RendgenScene s;
    s.Press(*s.xray);
    s.MovePointer({400, 300}, 5);
    EXPECT_EQ(s.bones->Position(), (s.wounds[1].object->Position() + Vec3{10, -20, 0}));
    // Only the reference moves now, and a single frame is enough for the picture to catch up.
    s.wounds[1].object->SetLocalPosition({-50, 80, 0});
    s.t.Frames(1);
    EXPECT_EQ(s.bones->Position(), (s.wounds[1].object->Position() + Vec3{10, -20, 0}));
}

TEST(RendgenTest, HandedBackUnsolvedItGoesHomeForAnotherTrySolvedItIsDoneAfter0Point7s) {
    LogCapture logs;
    RendgenScene s;
    auto& drag = s.DragOf(*s.xray);
    // Both passes use the same scene, and the unsolved one comes first because the solved one
    // leaves the drag switched off for good.
    for (bool solved : {false, true}) {
        SCOPED_TRACE(solved ? "solved" : "unsolved");
        s.PlaceOn(*s.xray, 0);
        // Just past the 2 s between parking and the puzzle.
        s.t.Seconds(2.1);
        ASSERT_NE(s.stage->CurrentlyOpenPopup(), nullptr);
        s.stage->ClosePopup();
        s.Events();
        // The finishing step is a routine that waits, so it has to be started on the tool and
        // given frames to run.
        s.xray->StartRoutine(s.xray->RendgenOperationsFinished(solved));
        const double start = s.t.world.Time();
        s.FramesUntil([&] { return drag.Enabled(); });
        // In both passes the drag comes back after 0.5 s, which lets the tool travel home. When
        // solved, it is switched off again once the item is done.
        EXPECT_NEAR(s.t.world.Time() - start, 0.5, 1.5 / 60);
        EXPECT_TRUE(drag.returnToStartPosition);
        EXPECT_FALSE(drag.isHoldingItem);
        s.t.Seconds(1.5);
        EXPECT_EQ(s.xray->Object().LocalPosition().XY(), drag.startPosition.XY()) << "home";
        EXPECT_TRUE(s.xray->IsInjuryToMaintain(*s.wounds[0].object)) << "never removed";
        EXPECT_EQ(s.Events({"anim:ItemDone"}).size(), solved ? 1u : 0u);
        EXPECT_EQ(s.Operations(), solved ? 1 : 0);
        EXPECT_EQ(drag.Enabled(), !solved);
    }
}

}  // namespace
