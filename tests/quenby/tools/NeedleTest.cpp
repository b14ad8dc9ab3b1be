/*
 * Checks the path of a cut from the needle to the plaster. Touching the cut with the needle opens
 * the sewing popup and marks that cut as being sewn; strokes over the thread points then make
 * stitches, and the third stitch reports the cut as sewn. That report moves the cut from the
 * needle's list to the plaster's at once, while the popup closes and resets itself three seconds
 * later. The tests either drive the strokes through the scene's helpers or send the report
 * directly when the stitches don't matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/SewingScene.h"

using namespace Platform;
using Testing::SewingScene;

namespace {

TEST(NeedleTest, TheNeedleOnTheCutOpensTheSewingPopupAndGoesBackToTheTray) {
    LogCapture logs;
    SewingScene s;
    s.Press(*s.needle);
    s.DragOnto(0);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.sewing));
    EXPECT_EQ(s.needle->InjuryCurrentlySewing(), s.cut);
    // The needle lets go although the finger is still down, since the release comes only at the
    // end of the test.
    EXPECT_FALSE(s.DragOf(*s.needle).isHoldingItem) << "released on the touch";
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf());
    EXPECT_EQ(s.wound->CurrentStateName(), "EmptyWound");
    s.Release();
}

TEST(NeedleTest, OnlyAnEntryAndThenTheSameThreadsExitInOneStrokeMakeAStitch) {
    // Each stroke: the points passed in order (thread, entry?), whether the finger lifts between
    // them (-1: no), and the stitches made.
    struct Stroke {
        // The strokes run in order on one scene, so earlier rows shape later ones: the fourth goes
        // on from the third, and the last needs the stitch made by the sixth.
        const char* what;
        std::vector<std::pair<int, bool>> points;
        // Index of the point after which the finger lifts: 0 lifts it between the first and second
        // point, and -1 never matches an index.
        int liftAfter;
        int stitches;
    } strokes[] = {
        {"an exit alone", {{0, false}}, -1, 0},
        {"an exit, then an entry", {{0, false}, {0, true}}, -1, 0},
        {"one thread's entry, another's exit", {{0, true}, {1, false}}, -1, 0},
        {"... then the first one's exit without a new entry", {{1, false}, {0, false}}, -1, 0},
        {"the finger lifted between entry and exit", {{0, true}, {0, false}}, 0, 0},
        {"entry and exit of one thread", {{0, true}, {0, false}}, -1, 1},
        {"the same thread again: its points are gone", {{0, true}, {0, false}}, -1, 0},
    };
    LogCapture logs;
    SewingScene s;
    s.OpenSewing();
    s.Events();
    int total = 0;
    for (const Stroke& stroke : strokes) {
        SCOPED_TRACE(stroke.what);
        for (size_t i = 0; i < stroke.points.size(); ++i) {
            s.Pass(stroke.points[i].first, stroke.points[i].second);
            if (static_cast<int>(i) == stroke.liftAfter)
                s.LiftFinger();
        }
        s.LiftFinger();
        total += stroke.stitches;
        // The running total is compared after each stroke, so a stray stitch is reported under the
        // stroke that made it.
        EXPECT_EQ(s.game->ThreadsSewed(), total);
    }
    // One set of events for all seven strokes: only one of them made a stitch.
    EXPECT_EQ(s.Events({"once:WoundSewed", "anim:FirstStich", "anim:Stiched"}),
              (std::vector<std::string>{"anim:FirstStich", "once:WoundSewed", "anim:Stiched"}));
    // Children 2 and 3 are switched off by the stitch, so this thread can't be sewn twice. Closing
    // the popup switches them on again.
    EXPECT_FALSE(s.threads[0]->Child(2)->ActiveSelf());
    EXPECT_FALSE(s.threads[0]->Child(3)->ActiveSelf());
}

TEST(NeedleTest, ThreeStitchesSewTheCutForThePlasterAndThePopupClosesCleanThreeSecondsLater) {
    LogCapture logs;
    SewingScene s;
    s.OpenSewing();
    s.Events();
    for (int i = 0; i < 3; ++i)
        s.Stitch(i);
    EXPECT_EQ(s.Events({"anim:FirstStich", "anim:SecondStich", "anim:ThirdStich"}),
              (std::vector<std::string>{"anim:FirstStich", "anim:SecondStich", "anim:ThirdStich"}));
    // The cut at once: sewn, out of the needle's list, in the plaster's.
    EXPECT_FALSE(s.holder->Child(0)->ActiveSelf());
    EXPECT_TRUE(s.holder->Child(1)->ActiveSelf());
    EXPECT_FALSE(s.needle->IsInjuryToMaintain(*s.cut));
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.cut));
    EXPECT_TRUE(s.particles->IsPlaying()) << "the celebration";
    EXPECT_EQ(s.Sounds("BigParticle"), 1u);

    s.t.Seconds(1);
    EXPECT_EQ(s.Operations(), 1) << "the needle is done with its only cut";
    EXPECT_TRUE(s.IsOpen(s.sewing));
    // 1 s + 2.1 s is 3.1 s after the last stitch, just past the 3 s delay. The check before it
    // shows the popup still open at 1 s.
    s.t.Seconds(2.1);
    EXPECT_FALSE(s.IsOpen(s.sewing));
    EXPECT_EQ(s.game->ThreadsSewed(), 0);
    EXPECT_EQ(s.wound->CurrentStateName(), "EmptyWound");
    EXPECT_TRUE(s.threads[2]->Child(2)->ActiveSelf());
    EXPECT_EQ(s.ThreadAnimator(2)->CurrentStateName(), "EmptyThread");
}

TEST(NeedleTest, TheDelayedCloseClosesOnlyTheSewingPopupAndStillStartsItClean) {
    LogCapture logs;
    SewingScene s;
    s.OpenSewing();
    for (int i = 0; i < 3; ++i)
        s.Stitch(i);
    // Another popup opens before the 3 s are over.
    s.t.Seconds(1);
    s.stage->OpenPopup(s.Group(s.colorTest));
    // 1 s + 2.5 s is 3.5 s, so the delayed close has run. It must leave the other popup in the
    // slot and still reset the stitches.
    s.t.Seconds(2.5);
    EXPECT_TRUE(s.IsOpen(s.colorTest));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.colorTest));
    EXPECT_EQ(s.game->ThreadsSewed(), 0) << "the reset still happens";
    EXPECT_EQ(s.wound->CurrentStateName(), "EmptyWound");
}

TEST(NeedleTest, TheCloseButtonUndoesTheStitchesAndTheCutCanBeSewnAgainFromTheStart) {
    LogCapture logs;
    SewingScene s;
    s.OpenSewing();
    s.Stitch(0);
    s.Stitch(1);
    s.closeButton->onClick.Invoke();
    EXPECT_FALSE(s.IsOpen(s.sewing));
    EXPECT_EQ(s.game->ThreadsSewed(), 0);
    EXPECT_TRUE(s.threads[0]->Child(3)->ActiveSelf());
    // Two stitches of three are not enough to report the cut, so it is still the needle's and its
    // sewn picture stays hidden.
    EXPECT_TRUE(s.needle->IsInjuryToMaintain(*s.cut));
    EXPECT_FALSE(s.holder->Child(1)->ActiveSelf());
    s.OpenSewing();
    EXPECT_TRUE(s.IsOpen(s.sewing));
    EXPECT_EQ(s.wound->CurrentStateName(), "EmptyWound");
}

TEST(NeedleTest, ASecondReportOfTheSameCutHandsItToThePlasterOnlyOnce) {
    LogCapture logs;
    SewingScene s;
    s.OpenSewing();
    // The first report uses up the cut being sewn. The second finds none, so it logs a warning and
    // adds nothing to the plaster's list.
    s.needle->InjurySewed();
    s.needle->InjurySewed();
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "InjurySewed without a cut being sewn"));
    EXPECT_EQ(s.plaster->injuriesToMaintain.size(), 1u);
    s.t.Seconds(1);
    EXPECT_EQ(s.Operations(), 1);
}

}  // namespace
