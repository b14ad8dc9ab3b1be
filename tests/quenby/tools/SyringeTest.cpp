/*
 * Checks how an injection runs over time and what it locks, then how two injuries share one
 * syringe. The tests bring the syringe to an injury, by finger or by placing it there, and step
 * frames until IsInjecting or the lock changes. Times are compared with a few frames of slack,
 * because the scene advances only by whole frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/Syringe.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Syringe;
using Testing::ToolScene;

namespace {

constexpr double kFps = 60;

// The syringe sits in slot 0 and treats both injuries. The tools in slots 1 and 2 serve to show
// whether the stage is locked.
struct SyringeScene : ToolScene {
    Syringe* syringe = nullptr;
    PanelGroup* picture = nullptr;
    SyringeScene() {
        syringe = &MakeTool<Syringe>(0, {0, 1});
        picture = syringe->Object().Child(0)->GetComponent<PanelGroup>();
    }
    // True only while the settings and both other tools are off, so a wait for !Locked() ends as
    // soon as one of the three is back. The syringe's own drag is not included and is checked
    // apart.
    bool Locked() const {
        return !settings->ActiveSelf() && !tools[1]->Enabled() && !tools[2]->Enabled();
    }
};

TEST(SyringeTest, AnInjectionHidesTheSyringeAndLocksTheStageFor4Point3Seconds) {
    LogCapture logs;
    SyringeScene s;
    auto& drag = s.DragOf(*s.syringe);
    s.Press(*s.syringe);
    EXPECT_TRUE(s.wounds[1].indicator->ActiveSelf());
    s.Events();
    s.MovePointer(s.ScreenOf(s.wounds[0].object->Position()));
    // More than 0 rules out a timeout as well as an injection that was running before the first
    // frame.
    ASSERT_GT(s.FramesUntil([&] { return s.syringe->IsInjecting(); }), 0);
    const double start = s.t.world.Time();

    EXPECT_FALSE(drag.isHoldingItem) << "the syringe leaves the finger";
    EXPECT_FALSE(drag.Enabled());
    EXPECT_EQ(s.picture->alpha, 0);
    EXPECT_TRUE(s.Locked());
    EXPECT_EQ(s.Events({"anim:InjectionPlaceActive"}).size(), 1u);
    const Vec3 injectedAt = s.syringe->Object().Position();
    s.Release();

    // Nothing else can be picked up meanwhile.
    s.Press(*s.tools[2]);
    EXPECT_FALSE(s.tools[2]->isHoldingItem);
    s.Release();

    s.FramesUntil([&] { return s.wounds[0].particles->IsPlaying(); });
    // The particles start at 4 s and the unlock follows 0.3 s later. The tolerance is 1.5 / 60 =
    // 0.025 s, one and a half frames.
    EXPECT_NEAR(s.t.world.Time() - start, 4, 1.5 / kFps);
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:SmallParticle"});
    EXPECT_TRUE(s.Locked());
    EXPECT_EQ(s.syringe->Object().Position(), injectedAt) << "invisible where it touched";
    s.FramesUntil([&] { return !s.Locked(); });
    EXPECT_NEAR(s.t.world.Time() - start, 4.3, 1.5 / kFps);

    EXPECT_FALSE(s.wounds[0].object->ActiveSelf()) << "put away, not destroyed";
    EXPECT_FALSE(s.syringe->IsInjuryToMaintain(*s.wounds[0].object));
    EXPECT_FALSE(s.wounds[1].indicator->ActiveSelf()) << "the press's indicators are hidden";
    EXPECT_EQ(s.picture->alpha, 1);
    EXPECT_TRUE(drag.Enabled());
    s.t.Seconds(1.5);
    EXPECT_EQ(s.syringe->Object().LocalPosition().XY(), drag.startPosition.XY()) << "back home";
    EXPECT_EQ(s.Operations(), 0) << "one injury is left";
}

TEST(SyringeTest, TwoInjuriesTakeTwoContactsAndCountOneOperationAfterTheSecond) {
    LogCapture logs;
    SyringeScene s;
    for (size_t injury : {0u, 1u}) {
        SCOPED_TRACE("injury " + std::to_string(injury));
        s.PlaceOn(*s.syringe, injury);  // held or not, a touch injects
        s.t.Frames(3);
        ASSERT_TRUE(s.syringe->IsInjecting());
        int frames = s.FramesUntil([&] { return !s.syringe->IsInjecting(); });
        // The injection may have begun up to three frames before this count starts, which is 3 /
        // 60 = 0.05 s.
        EXPECT_NEAR(frames / kFps, 4.3, 0.05);
        EXPECT_EQ(s.Operations(), 0);
    }
    EXPECT_TRUE(s.syringe->AreAllInjuriesHealed());
    // Counting comes half a second after the last injury is healed, which is why the loop still
    // saw 0. The extra 0.05 s is a margin of three frames.
    s.t.Seconds(0.55);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_FALSE(s.DragOf(*s.syringe).Enabled());
    EXPECT_TRUE(s.syringe->itemFinishedHealingMark->ActiveSelf());
}

TEST(SyringeTest, TwoInjuriesTouchedAtOnceAreInjectedOneAtATime) {
    LogCapture logs;
    SyringeScene s;
    s.wounds[1].object->SetPosition(s.wounds[0].object->Position() + Vec3{40, 0, 0});
    s.PlaceOn(*s.syringe, 0);
    s.t.Frames(3);
    ASSERT_TRUE(s.syringe->IsInjecting());
    EXPECT_EQ(s.Events({"anim:InjectionPlaceActive"}).size(), 1u) << "only the first is injected";
    // Longer than the 4.3 s of one injection, with the syringe still over both injuries: a contact
    // that merely lasts must not start the second.
    s.t.Seconds(4.4);
    EXPECT_FALSE(s.wounds[0].object->ActiveSelf());
    EXPECT_TRUE(s.syringe->IsInjuryToMaintain(*s.wounds[1].object));
    EXPECT_FALSE(s.Locked());
    EXPECT_EQ(s.Events({"once:SmallParticle"}).size(), 1u);

    s.PlaceAway(*s.syringe);
    s.t.Frames(3);
    s.PlaceOn(*s.syringe, 1);
    s.t.Frames(3);
    EXPECT_TRUE(s.syringe->IsInjecting()) << "the second takes a contact of its own";
}

}  // namespace
