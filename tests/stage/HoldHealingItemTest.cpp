#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolScene.h"
#include "platform/core/Log.h"
#include "stage/HoldHealingItem.h"

using namespace Platform;
using Common::MainStage::Item::Base::HoldHealingItem;
using Testing::ToolScene;

namespace {

constexpr float kNear = 0.02f;

// The picture's alpha after `progress` of a fade from alpha `from`.
float Faded(float from, float progress) {
    return Lerp(from, HoldHealingItem::HealedAlpha, SmoothStep(0, 1, progress));
}

// Frames until the injury has left the tool's list, or -1.
int FramesUntilHealed(ToolScene& s, const HoldHealingItem& tool, size_t injury, int limit = 600) {
    Ref<SceneObject> wound = s.wounds[injury].object;
    return s.FramesUntil([&] { return !tool.IsInjuryToMaintain(*wound); }, limit);
}

TEST(HoldHealingItemTest, DraggedOntoAnInjuryHealsItThenFinishesAndCounts) {
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0});
    tool.healingTime = 0.5f;
    Ref<SceneObject> wound = s.wounds[0].object;

    s.Press(tool);
    EXPECT_TRUE(s.wounds[0].indicator->ActiveSelf());
    s.DragOnto(0);
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf()) << "the touched injury's indicator hides";
    EXPECT_TRUE(s.Events({"once:"}).empty());
    int frames = FramesUntilHealed(s, tool, 0);
    ASSERT_GT(frames, 0);
    EXPECT_NEAR(s.wounds[0].picture->color.a, HoldHealingItem::HealedAlpha, 1e-4f);
    EXPECT_TRUE(s.wounds[0].particles->IsPlaying());
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:SmallParticle"});
    EXPECT_FALSE(s.DragOf(tool).isHoldingItem) << "the finished tool leaves the finger";

    // The healed injury plays its particles for a second, then goes.
    s.t.Seconds(0.9);
    EXPECT_TRUE(wound);
    EXPECT_EQ(s.Operations(), 1);
    s.t.Seconds(0.2);
    EXPECT_FALSE(wound);
    s.Release();
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_FALSE(s.DragOf(tool).Enabled());
}

TEST(HoldHealingItemTest, ProgressIsRememberedAndAResumedHoldFadesOnFromTheFadedColour) {
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0});
    tool.healingTime = 2;
    Image& picture = *s.wounds[0].picture;
    picture.color = {0.9f, 0.5f, 0.4f, 1};

    s.PlaceOn(tool, 0);
    s.t.Seconds(1);
    s.PlaceAway(tool);
    s.t.Frames(2);
    const float remembered = tool.RememberedProgress(*s.wounds[0].object);
    EXPECT_NEAR(remembered, 0.5f, kNear);
    EXPECT_NEAR(picture.color.a, Faded(1, remembered), 1e-4f);
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf()) << "leaving hides every indicator";
    EXPECT_EQ(s.Events({"stop"}).size(), 1u) << "leaving stops the looped sound";

    s.t.Seconds(0.5);  // the pause keeps it
    const float pausedAlpha = picture.color.a;
    s.PlaceOn(tool, 0);
    ASSERT_GE(s.FramesUntil([&] { return tool.IsHealing(); }), 0);
    // The first step starts from the faded colour with the remembered progress.
    const float step = tool.CurrentInjuryHealingProgress();
    EXPECT_NEAR(step, remembered, kNear);
    EXPECT_NEAR(picture.color.a, Lerp(pausedAlpha, 0.2f, SmoothStep(0, 1, step)), 1e-4f);
    EXPECT_NEAR(picture.color.r, 0.9f, 1e-6f);

    // The second second of holding finishes the two.
    int frames = FramesUntilHealed(s, tool, 0);
    EXPECT_NEAR(frames, 60, 3);
    EXPECT_NEAR(picture.color.a, 0.2f, 1e-4f);
}

TEST(HoldHealingItemTest, ALateSecondContactWithTheSameInjuryNeitherLosesProgressNorFinishesTwice) {
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0});
    tool.healingTime = 1;
    // A second, wider area on the injury: the tool's contact with it begins first, the one with
    // the injury's own area later, and ends later than the heal.
    SceneObject& wound = *s.wounds[0].object;
    wound.AddComponent<ContactArea>().size = {400, 120};
    s.Place(tool, {wound.Position().x + 150, wound.Position().y});
    s.t.Seconds(0.5);
    const float halfway = tool.CurrentInjuryHealingProgress();
    EXPECT_NEAR(halfway, 0.5f, kNear);

    s.PlaceOn(tool, 0);
    s.t.Frames(3);
    EXPECT_GT(tool.CurrentInjuryHealingProgress(), halfway) << "the second contact carries on";
    int frames = FramesUntilHealed(s, tool, 0);
    EXPECT_NEAR(frames, 30, 3);

    s.PlaceAway(tool);  // both contacts end, after the heal
    s.t.Frames(2);
    s.PlaceOn(tool, 0);  // and begin again while the healed injury is still there
    s.t.Seconds(2);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:SmallParticle"});
}

TEST(HoldHealingItemTest, ToolOverTwoInjuriesHealsBothEachFromItsOwnProgress) {
    LogCapture logs;
    ToolScene s({{-200, 200}, {-90, 200}});  // a tool at x -150 touches both
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0, 1});
    tool.healingTime = 1;
    s.PlaceOn(tool, 0);
    s.t.Seconds(0.4);
    s.Place(tool, {-150, 200});  // over both: the second begins, the first goes on
    s.t.Seconds(0.3);
    EXPECT_NEAR(tool.RememberedProgress(*s.wounds[0].object), 0.7f, kNear);
    EXPECT_NEAR(tool.RememberedProgress(*s.wounds[1].object), 0.3f, kNear);
    EXPECT_EQ(tool.HealingInjuries().size(), 2u);
    EXPECT_TRUE(s.Events({"stop"}).empty()) << "nothing stops while both heal";

    // The first heals 0.3 s later; the second goes on from its own progress and heals 0.7 s
    // after it began.
    EXPECT_NEAR(FramesUntilHealed(s, tool, 0), 18, 3);
    EXPECT_TRUE(tool.IsHealing(*s.wounds[1].object));
    EXPECT_NEAR(FramesUntilHealed(s, tool, 1), 24, 3);
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(s.Events({"once:"}),
              (std::vector<std::string>{"once:SmallParticle", "once:SmallParticle"}));
}

TEST(HoldHealingItemTest, LeavingOneOfTwoInjuriesKeepsItsProgressAndTheOtherHealing) {
    LogCapture logs;
    ToolScene s({{-200, 200}, {-90, 200}});
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0, 1});
    tool.healingTime = 1;
    s.Place(tool, {-150, 200});
    s.t.Seconds(0.4);
    s.PlaceOn(tool, 1);  // off the first only
    s.t.Frames(3);
    const float first = tool.RememberedProgress(*s.wounds[0].object);
    EXPECT_NEAR(first, 0.4f, kNear);
    EXPECT_FALSE(tool.IsHealing(*s.wounds[0].object));
    EXPECT_TRUE(tool.IsHealing(*s.wounds[1].object));
    EXPECT_TRUE(s.Events({"stop"}).empty()) << "the loop goes on over the second";
    const float alpha0 = s.wounds[0].picture->color.a;
    s.t.Seconds(0.3);
    EXPECT_EQ(s.wounds[0].picture->color.a, alpha0) << "the one left waits";

    s.PlaceAway(tool);
    s.t.Frames(2);
    EXPECT_FALSE(tool.IsHealing());
    EXPECT_EQ(s.Events({"stop"}).size(), 1u) << "the last one left stops the loop";
    s.PlaceOn(tool, 0);
    EXPECT_NEAR(FramesUntilHealed(s, tool, 0), 36, 4) << "0.6 s were left on the first";
}

}  // namespace
