/*
 * Checks that the drops' animation and looping sound follow the healing itself: they start on
 * contact with a listed injury and end when no heal is left under the tool. Each test puts the
 * tool over wounds in a ToolScene, steps time, then compares the recorded events with the state of
 * the animator and the loop. Reading the events also empties the record, so each comparison covers
 * only what happened since the last read, and a bare call to Events just clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/EyeDrops.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::EyeDrops;
using Testing::ToolScene;

namespace {

using Events = std::vector<std::string>;
// Prefixes of the events to keep. The dropper's animation is named in full so that other
// animations do not count, while loops, one-shots and stops are taken whatever their sound.
const std::vector<std::string> kSoundsAndDropper = {"anim:EyeDropsActive",
                                                    "loop:", "once:", "stop"};

TEST(EyeDropsTest, DropperAndLoopRunOnlyWhileOverTheInjuryAndStopBeforeTheHealedSound) {
    LogCapture logs;
    ToolScene s;
    auto& drops = s.MakeTool<EyeDrops>(0, {0}, [](EyeDrops& d) { d.healingTime = 1; });
    AnimationController* dropper = ToolScene::Controller(drops.Object().Child(0));
    dropper->SetEnabled(false);  // the scene keeps it off until the drops work
    s.Events();

    s.PlaceOn(drops, 0);
    s.t.Frames(3);
    EXPECT_EQ(s.Events(kSoundsAndDropper), (Events{"anim:EyeDropsActive", "loop:EyeDrops"}));
    EXPECT_TRUE(dropper->Enabled());
    EXPECT_TRUE(s.LoopPlaying());

    // Three frames, about 0.05 s, have already passed over the injury, so 0.4 s more makes about
    // 0.45 s. With a healing time of 1 s that is the progress of 0.45 expected below.
    s.t.Seconds(0.4);
    s.PlaceAway(drops);
    s.t.Frames(3);
    EXPECT_FALSE(dropper->Enabled()) << "the dropper freezes where it is";
    EXPECT_FALSE(s.LoopPlaying());
    EXPECT_NEAR(drops.RememberedProgress(*s.wounds[0].object), 0.45f, 0.05f);
    s.Events();

    s.PlaceOn(drops, 0);
    s.t.Frames(3);
    EXPECT_EQ(s.Events(kSoundsAndDropper), (Events{"anim:EyeDropsActive", "loop:EyeDrops"}))
        << "putting the drops back restarts both";
    EXPECT_TRUE(dropper->IsInState("EyeDropsActive"));
    // Only three frames after the return the clip is still near its start, which shows that it
    // began again and did not carry on from where it froze.
    EXPECT_LT(dropper->CurrentNormalizedTime(), 0.2f);

    Ref<SceneObject> wound = s.wounds[0].object;
    EXPECT_GT(s.FramesUntil([&] { return !drops.IsInjuryToMaintain(*wound); }), 0);
    // The order matters here: the loop has to stop before the healed sound is played.
    EXPECT_EQ(s.Events(kSoundsAndDropper), (Events{"stop", "once:SmallParticle"}));
    EXPECT_FALSE(dropper->Enabled());
    EXPECT_FALSE(s.LoopPlaying());
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
}

// Two injuries under the drops heal together; leaving one keeps its progress, and the dropper and
// the loop go on while the other still heals.
TEST(EyeDropsTest, LeavingOneOfTwoInjuriesKeepsTheDropperAndTheLoopGoing) {
    LogCapture logs;
    ToolScene s(ToolScene::SideBySide());
    auto& drops = s.MakeTool<EyeDrops>(0, {0, 1}, [](EyeDrops& d) { d.healingTime = 1; });
    AnimationController* dropper = ToolScene::Controller(drops.Object().Child(0));
    dropper->SetEnabled(false);
    s.LeaveOneOfTwo(drops);
    EXPECT_TRUE(s.Events({"stop"}).empty()) << "the heal under the drops is not silent";
    EXPECT_TRUE(dropper->Enabled());
    EXPECT_TRUE(s.LoopPlaying());
    EXPECT_TRUE(drops.IsHealing());

    Ref<SceneObject> second = s.wounds[1].object;
    EXPECT_GT(s.FramesUntil([&] { return !drops.IsInjuryToMaintain(*second); }), 0);
    EXPECT_EQ(s.Events(kSoundsAndDropper), (Events{"stop", "once:SmallParticle"}));
    EXPECT_FALSE(dropper->Enabled());
    EXPECT_FALSE(s.LoopPlaying());
    // The first injury was left about halfway. Its progress is still there after the second has
    // healed, so it neither grew nor was reset while the drops were off it.
    EXPECT_NEAR(drops.RememberedProgress(*s.wounds[0].object), 0.5f, 0.05f);
}

// An injury that leaves the list while it heals (taken by another part of the stage) ends the
// heal, and the drops stop with it.
TEST(EyeDropsTest, AHealThatEndsWithoutHealingStopsTheDropperAndTheLoop) {
    LogCapture logs;
    ToolScene s;
    auto& drops = s.MakeTool<EyeDrops>(0, {0, 1}, [](EyeDrops& d) { d.healingTime = 1; });
    AnimationController* dropper = ToolScene::Controller(drops.Object().Child(0));
    s.PlaceOn(drops, 0);
    s.t.Seconds(0.3);
    ASSERT_TRUE(s.LoopPlaying());
    // Removes wound 0, the one being healed, but leaves wound 1 in the list. The heal must end
    // because its own injury is gone, not because the list is empty.
    drops.injuriesToMaintain.erase(drops.injuriesToMaintain.begin());
    s.t.Frames(2);
    EXPECT_FALSE(drops.IsHealing());
    EXPECT_FALSE(dropper->Enabled());
    EXPECT_FALSE(s.LoopPlaying());
    // The healed sound belongs to a finished heal, so a heal cut short must stay without it.
    EXPECT_TRUE(s.Events({"once:SmallParticle"}).empty());
}

TEST(EyeDropsTest, ContactsWithObjectsOffTheListChangeNothing) {
    LogCapture logs;
    ToolScene s;
    // The tool lists only wound 1 and is then held over wound 0, so the contact is real but is not
    // one for this tool.
    auto& drops = s.MakeTool<EyeDrops>(0, {1});
    AnimationController* dropper = ToolScene::Controller(drops.Object().Child(0));
    dropper->SetEnabled(false);
    s.Events();
    s.PlaceOn(drops, 0);  // another tool's injury
    s.t.Seconds(1.5);
    s.PlaceAway(drops);
    s.t.Frames(3);
    EXPECT_TRUE(s.Events(kSoundsAndDropper).empty());
    EXPECT_FALSE(dropper->Enabled());
    // Full opacity shows that the wound did not begin to fade in the 1.5 s of contact.
    EXPECT_EQ(s.wounds[0].picture->color.a, 1);
}

}  // namespace
