/*
 * Exercises what a healing tool does when it finishes, when it is pressed and released, and when
 * its scene lacks parts, with HoldHealingItem as the concrete tool. Tests build a fresh ToolScene
 * to place tools and drive the pointer, with a LogCapture created ahead of it so that lines logged
 * during set-up are caught too. Frames are then run step by step, and results are read from the
 * tool's ItemDrag, the scene objects, the operation count and the log. The finishing routine is
 * started directly in the first two tests, while the last one reaches it through a real heal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolScene.h"
#include "platform/core/Log.h"
#include "stage/HoldHealingItem.h"

using namespace Platform;
using Common::MainStage::Item::Base::HealingItem;
using Common::MainStage::Item::Base::HoldHealingItem;
using Common::MainStage::Item::Base::ItemDrag;
using Testing::ToolScene;

namespace {

constexpr int kHalfSecond = 30;  // frames at 60 fps

// ---------------------------------------------------------------------------------------------
// The finishing routine

TEST(HealingItemTest, FinishingDropsWaitsMarksDisablesAndCountsOnTheSelectedGamesStage) {
    struct Case {
        const char* name;
        Common::Game game;
        bool withMark;
        // Expected Operations() after finishing; 0 means that the selected game's stage records
        // nothing.
        int counted;
    };
    const Case cases[] = {
        {"Quenby with a mark", Common::Game::Quenby, true, 1},
        {"Quenby without a mark", Common::Game::Quenby, false, 1},
        {"Pellan counts nowhere", Common::Game::Pellan, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        ToolScene s;
        s.state->SetSelectedGameToPlay(c.game);
        auto& tool = s.MakeTool<HoldHealingItem>(0, {});
        // Taken before the field is cleared, so the case without a mark can still check that the
        // object stays inactive.
        SceneObject* mark = tool.itemFinishedHealingMark.Get();
        if (!c.withMark)
            tool.itemFinishedHealingMark = nullptr;
        EXPECT_TRUE(tool.AreAllInjuriesHealed())
            << "a tool with no injuries is healed from the start";
        ItemDrag& drag = s.DragOf(tool);
        s.Press(tool);
        s.MovePointer({900, 400}, 10);
        ASSERT_TRUE(drag.isHoldingItem);

        // No frame runs between this call and the next two checks, so the routine has to drop the
        // tool before its first wait.
        tool.StartRoutine(tool.ItemFinishedHealing());
        EXPECT_FALSE(drag.isHoldingItem) << "dropped at once";
        EXPECT_TRUE(drag.ItemReleased());
        int frames = s.FramesUntil([&] { return !drag.Enabled(); });
        EXPECT_NEAR(frames, kHalfSecond, 1);
        EXPECT_EQ(mark->ActiveSelf(), c.withMark);
        if (c.withMark) {
            EXPECT_TRUE(ToolScene::Controller(mark)->IsInState("ItemDoneAnimation"));
        }
        EXPECT_EQ(s.Operations(), c.counted);
        // Well past the half-second wait, so a second count arriving late would show up here.
        s.t.Seconds(2);
        EXPECT_EQ(s.Operations(), c.counted) << "counted once";
        EXPECT_FALSE(logs.Contains(LogLevel::Warning, "not counted"));
    }
}

TEST(HealingItemTest, ToolGrabbedAgainWhileFinishingStaysWhereItWasAndNeverFollowsUnasked) {
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<HoldHealingItem>(1, {});
    ItemDrag& drag = s.DragOf(tool);
    tool.StartRoutine(tool.ItemFinishedHealing());
    // Five frames here and ten in the move below keep the grab well inside the 30-frame wait.
    s.t.Frames(5);
    s.Press(tool);
    s.MovePointer({1000, 450}, 10);
    ASSERT_TRUE(drag.isHoldingItem) << "grabbed during the wait";
    s.FramesUntil([&] { return !drag.Enabled(); });
    // Read only after the drag has gone off, because the held tool may still be moving until then.
    Vec3 leftAt = tool.Object().Position();
    s.MovePointer({200, 450}, 30);
    EXPECT_EQ(tool.Object().Position(), leftAt) << "stays where the drag was switched off";

    // The stage's unlock leaves the done tool out of play: it neither chases the pointer nor
    // can be picked up again.
    s.stage->ChangeUserInterfaceInteractionState(true);
    EXPECT_TRUE(tool.ItemDone());
    EXPECT_FALSE(drag.Enabled());
    s.MovePointer({300, 300}, 90);
    EXPECT_FALSE(drag.isHoldingItem);
    EXPECT_EQ(tool.Object().Position(), leftAt);
}

// ---------------------------------------------------------------------------------------------
// Indicators

TEST(HealingItemTest, PressShowsAndReleaseHidesTheIndicatorsOnlyWhileTheDragIsEnabled) {
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<HoldHealingItem>(0, {0, 1});
    auto& other = s.MakeTool<HoldHealingItem>(2, {});
    (void)other;

    s.Press(tool);
    EXPECT_TRUE(s.wounds[0].indicator->ActiveSelf());
    EXPECT_TRUE(s.wounds[1].indicator->ActiveSelf());
    s.Release();
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf());
    EXPECT_FALSE(s.wounds[1].indicator->ActiveSelf());
    // One line per press or release, not one per injury: the tool has two injuries here.
    EXPECT_EQ(logs.Count("Show Indicators"), 1u);
    EXPECT_EQ(logs.Count("Hide Indicators"), 1u);

    // Only injuries still in the list are touched.
    tool.injuriesToMaintain.pop_back();
    // Switched on by hand, since an indicator that was already hidden could not show whether the
    // release skipped it.
    s.wounds[1].indicator->SetActive(true);
    s.t.Frames(30);  // back in the slot
    s.Press(tool);
    s.Release();
    EXPECT_TRUE(s.wounds[1].indicator->ActiveSelf()) << "left alone once out of the list";
    s.wounds[1].indicator->SetActive(false);

    // Out of play: neither shown nor hidden.
    s.DragOf(tool).SetEnabled(false);
    s.Press(tool);
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf());
    // The press left it hidden, so it is lit by hand to give the release something it could
    // wrongly hide.
    s.wounds[0].indicator->SetActive(true);
    s.Release();
    EXPECT_TRUE(s.wounds[0].indicator->ActiveSelf());
}

// ---------------------------------------------------------------------------------------------
// A scene that lacks pieces

TEST(HealingItemTest, MissingPiecesWarnOnceAtSetUpAndTheToolDoesNothingWithThem) {
    LogCapture logs;
    ToolScene s;
    // The injury has lost its indicator and its particles.
    s.t.world.Destroy(*s.wounds[0].indicator);
    s.t.world.Destroy(*s.wounds[0].particles);
    s.t.Frames(1);
    SceneObject& bare = s.t.Make("Bare", s.face);
    bare.SetLocalPosition({-200, -100, 0});
    bare.AddComponent<ContactArea>();
    bare.AddComponent<Image>();
    auto& tool = bare.AddComponent<HoldHealingItem>();  // no ItemDrag, no mark
    tool.injuriesToMaintain = {nullptr, s.wounds[0].object};
    std::vector<std::string> problems;
    // Collected before the next frame, while the null entry is still in the list. The four
    // problems are the absent drag, the null entry, the lost indicator and the lost particles; the
    // absent mark is not among them.
    tool.CheckLayout(problems);
    s.t.Frames(1);

    EXPECT_EQ(problems.size(), 4u);
    for (const std::string& p : problems)
        EXPECT_EQ(logs.Count(p), 1u) << p;
    for (const char* line : {"the tool has no ItemDrag", "injuriesToMaintain[0] is not set",
                             "has no child 2 (indicator)", "has no child 1 with a ParticleEffect"})
        EXPECT_TRUE(logs.Contains(LogLevel::Warning, line)) << line;

    EXPECT_EQ(tool.injuriesToMaintain.size(), 1u) << "the unset entry is dropped";
    s.Press(tool);
    s.Release();
    tool.healingTime = 0.2f;
    s.PlaceOn(tool, 0);
    // Healing takes 0.2 s, so 0.5 s covers it. The further second below outlasts the half-second
    // finishing wait, which ends about 0.7 s after contact.
    s.t.Seconds(0.5);
    EXPECT_TRUE(tool.injuriesToMaintain.empty()) << "the injury heals all the same";
    s.t.Seconds(1);
    EXPECT_EQ(s.Operations(), 1) << "a tool without a drag still finishes";
    // Pressing, healing and finishing without a drag must not repeat the set-up warning.
    EXPECT_EQ(logs.Count("HoldHealingItem on \"Canvas/Face/Bare\": the tool has no ItemDrag"), 1u);
}

}  // namespace
