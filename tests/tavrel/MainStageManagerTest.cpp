/*
 * Runs a Tavrel stage inside a built scene and checks page moves, the count of finished
 * operations, popups, the clock, the hint panel and the celebration at the end. The tests act
 * through taps, direct calls and operations invoked by name, then compare the stage's state with
 * the animation and sound events the scene recorded. Reading the events also takes them away, so a
 * bare Events() call clears what came before the step under test. Each test or table case that
 * needs a fresh start builds its own scene, because phase, counter and popups live on in the
 * stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavrelScene.h"
#include "TavrelTools.h"
#include "platform/core/Log.h"
#include "stage/HoldHealingItem.h"
#include "tavrel/Rasp.h"

using namespace Platform;
using Tavrel::MainStage::MainStageManager;
using Testing::TavrelScene;

namespace {

using Events = std::vector<std::string>;
// Beginnings of event names: the first picks up page moves such as anim:Phase1To2, the other two
// the turns of the hand, such as anim:FrontToBackTurn.
const std::vector<std::string> kMoves = {"anim:Phase", "anim:FrontToBack", "anim:BackToFront"};

// ---------------------------------------------------------------------------------------------
// Phases

TEST(TavrelStageTest, NextNextPreviousPreviousWalksThePagesAndTurnsTheHandBothWays) {
    LogCapture logs;
    TavrelScene s;
    EXPECT_EQ(MainStageManager::Instance.Get(), s.stage);
    // Drops what building the scene recorded, so that the first step sees only its own animations.
    s.Events();
    struct Step {
        SceneObject* button;
        int phase;
        Events played;
        bool nextShown, previousShown;
    };
    // The steps share one scene and depend on their order: each starts in the phase the step
    // before it reached. The hand turns only between phases 0 and 1, so the moves between 1 and 2
    // play a page animation alone. Where both play, the page's event comes first, and the
    // comparison is exact about that.
    const Step steps[] = {
        {s.next, 1, {"anim:Phase1To2", "anim:FrontToBackTurn"}, true, true},
        {s.next, 2, {"anim:Phase2To3"}, false, true},
        {s.previous, 1, {"anim:Phase3To2"}, true, true},
        {s.previous, 0, {"anim:Phase2To1", "anim:BackToFrontTurn"}, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("to phase " + std::to_string(step.phase));
        s.Tap(*step.button);
        EXPECT_EQ(s.stage->CurrentPhase(), step.phase);
        EXPECT_EQ(s.Events(kMoves), step.played);
        EXPECT_EQ(s.next->ActiveSelf(), step.nextShown);
        EXPECT_EQ(s.previous->ActiveSelf(), step.previousShown);
    }
}

TEST(TavrelStageTest, MovesPastTheEndsChangeNothingAndABackwardPageAlreadyPlayingGoesOn) {
    LogCapture logs;
    TavrelScene s;
    s.Events();
    s.stage->InvokeOperation("GoToPreviousPhase", {});
    EXPECT_EQ(s.stage->CurrentPhase(), 0);
    s.stage->GoToNextPhase();
    s.stage->GoToNextPhase();
    s.Events();
    s.stage->InvokeOperation("GoToNextPhase", {});
    EXPECT_EQ(s.stage->CurrentPhase(), 2);
    EXPECT_TRUE(s.Events(kMoves).empty());

    // The backward page is put at its middle before the move asks for it. A restart would set the
    // time back to 0, so the 0.5 read below, with no frame run in between, shows that the playing
    // animation was left alone.
    s.pages->Play("Phase3To2", 0, 0.5f);
    s.Events();
    s.stage->GoToPreviousPhase();
    EXPECT_EQ(s.stage->CurrentPhase(), 1);
    EXPECT_TRUE(s.Events(kMoves).empty()) << "not restarted";
    EXPECT_NEAR(s.pages->CurrentNormalizedTime(), 0.5f, 1e-4f);
}

TEST(TavrelStageTest, OperationsCountToFiveAndCarryOverBetweenPhases) {
    struct Case {
        const char* name;
        std::vector<int> operationsPerPhase;  // reported in phase 0, 1, 2 after moving there
        int counter;
    };
    // In phases 0 and 1 the fifth operation sets the counter back to 0: six reports give 5, then
    // 0, then 1. A page move keeps the count, so 3 + 2 also ends at 0. The third phase does not
    // reset, so 4 + 0 + 3 stays at 7.
    const Case cases[] = {
        {"five in the first phase", {5}, 0},
        {"six in the first phase", {6}, 1},
        {"three, then two in the second", {3, 2}, 0},
        {"four, none, then three in the third", {4, 0, 3}, 7},
        {"the third phase has no target", {0, 0, 12}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        TavrelScene s;
        for (size_t phase = 0; phase < c.operationsPerPhase.size(); ++phase) {
            // The scene already starts in phase 0, so only the later entries need a move first.
            if (phase > 0)
                s.stage->GoToNextPhase();
            for (int i = 0; i < c.operationsPerPhase[phase]; ++i)
                s.stage->NewOperationFinished();
        }
        EXPECT_EQ(s.stage->OperationsInPhaseFinished(), c.counter);
        // False in each case, also where five were reached, because the counter already stands at
        // 0 again by the time it is asked.
        EXPECT_FALSE(s.stage->AreAllOperationsDoneInPhase());
    }
}

// ---------------------------------------------------------------------------------------------
// Popups, clock, tutorial hint

TEST(TavrelStageTest, PopupsStackAndEachGoesBackToItsOwnPlace) {
    LogCapture logs;
    TavrelScene s;
    s.stage->ClosePopup();
    EXPECT_TRUE(s.Events({"once:"}).empty()) << "nothing open, nothing to close";

    s.stage->OpenPopup(TavrelScene::Group(s.picker));
    // Opening brings the popup to the origin. Its own place is (0, 1500), which closing has to
    // restore further down.
    EXPECT_EQ(s.picker->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_TRUE(TavrelScene::IsOpen(s.picker));
    EXPECT_EQ(TavrelScene::Group(s.picker)->alpha, 1);
    EXPECT_TRUE(TavrelScene::Group(s.picker)->blocksInput);
    // The dialog now lies over the picker, and a close without an argument takes the topmost one.
    s.stage->OpenPopup(TavrelScene::Group(s.dialog));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), TavrelScene::Group(s.dialog));

    // Started by hand so that the check below can show that closing a popup stops the effect.
    s.success->Play();
    s.stage->ClosePopup();
    EXPECT_FALSE(TavrelScene::IsOpen(s.dialog));
    EXPECT_FALSE(TavrelScene::Group(s.dialog)->interactable);
    EXPECT_EQ(TavrelScene::Group(s.dialog)->alpha, 1) << "the alpha is the animation's";
    EXPECT_EQ(s.dialog->AnchoredPosition(), (Vec2{1800, 0})) << "back where it came from";
    EXPECT_TRUE(TavrelScene::IsOpen(s.picker)) << "still open underneath";
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), TavrelScene::Group(s.picker));
    EXPECT_FALSE(s.success->IsEmitting());
    EXPECT_EQ(s.Events({"once:"}),
              (Events{"once:PopupArrive", "once:PopupArrive", "once:PopupDepart"}));

    // The picker, closed by name from a control, goes back to its own place.
    s.stage->InvokeOperation("ClosePopup", Ref<SceneObject>(s.picker));
    EXPECT_FALSE(TavrelScene::IsOpen(s.picker));
    EXPECT_EQ(s.picker->AnchoredPosition(), (Vec2{0, 1500}));
    s.stage->InvokeOperation("OpenPopup", Ref<SceneObject>(s.noVideo));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), TavrelScene::Group(s.noVideo));
}

TEST(TavrelStageTest, TheClockShowsForItsTimePlaysItsSoundAndLocksNothing) {
    LogCapture logs;
    TavrelScene s;
    s.Events();
    s.stage->PlayClockTimerAnimation();
    EXPECT_TRUE(s.clock->ActiveSelf());
    EXPECT_EQ(s.Events({"anim:SmallClock"}), Events{"anim:SmallClockActive"});
    // The sound is due between 0.68 and 0.73 seconds after the start, so it must be absent here
    // and present after the next 0.05.
    s.t.Seconds(0.68);
    EXPECT_TRUE(s.Events({"once:"}).empty());
    s.t.Seconds(0.05);
    EXPECT_EQ(s.Events({"once:"}), Events{"once:SmallClockSound"});

    // Tools stay usable while it runs.
    s.t.world.GetInput().QueuePointerDown(s.ScreenOf(s.tool->Object()));
    s.t.Frames(1);
    EXPECT_TRUE(s.tool->isHoldingItem);
    s.t.world.GetInput().QueuePointerUp({0, 0});

    // A second run started meanwhile is hidden with the first one's end.
    s.t.Seconds(1);
    s.stage->PlayClockTimerAnimation();
    // Of the first run 0.68 + 0.05 + 1 = 1.73 seconds are gone, plus the one frame stepped for the
    // press, so this stops just short of its end at 3.9. The second run alone would last until
    // about 5.63, yet the clock is gone 0.1 seconds from here.
    s.t.Seconds(3.9 - 1.73 - 0.05);
    EXPECT_TRUE(s.clock->ActiveSelf());
    s.t.Seconds(0.1);
    EXPECT_FALSE(s.clock->ActiveSelf());
}

TEST(TavrelStageTest, TheHintPanelShowsTheHeldToolsPictureAndWhetherItIsDone) {
    LogCapture logs;
    TavrelScene s;
    EXPECT_EQ(s.stage->TutorialHintImage(), s.hint);
    EXPECT_EQ(s.stage->TutorialCheckIconAnimator(), s.check);
    // An empty picture will do, since the check only asks whether the panel holds this same one.
    auto creme = std::make_shared<Picture>();
    s.Events();
    for (bool done : {false, true}) {
        s.stage->ShowTutorialHint(creme, done);
        EXPECT_TRUE(s.tutorial->ActiveSelf());
        EXPECT_EQ(s.hint->picture, creme);
        EXPECT_EQ(s.Events({"anim:CheckIcon"}),
                  Events{done ? "anim:CheckIconVisible" : "anim:CheckIconInvis"});
        s.stage->HideTutorialHint();
        EXPECT_FALSE(s.tutorial->ActiveSelf());
    }
}

// ---------------------------------------------------------------------------------------------
// Tools and a scene that lacks pieces

TEST(TavrelStageTest, AFinishedToolCountsOnTheTavrelStageWhenTavrelIsPlayed) {
    // The scene has only a Tavrel stage. With Quenby selected the finished tool finds no stage to
    // report to, so it logs the warning and the Tavrel counter stays at 0.
    for (Common::Game game : {Common::Game::Tavrel, Common::Game::Quenby}) {
        SCOPED_TRACE(game == Common::Game::Tavrel ? "Tavrel" : "Quenby");
        LogCapture logs;
        TavrelScene s;
        s.state->SetSelectedGameToPlay(game);
        auto& healing =
            s.tool->Object().AddComponent<Common::MainStage::Item::Base::HoldHealingItem>();
        s.t.Frames(1);
        // The finishing routine is started directly, which spares the test an injury and a drag.
        healing.StartRoutine(healing.ItemFinishedHealing());
        s.t.Seconds(0.6);
        const bool tavrel = game == Common::Game::Tavrel;
        EXPECT_EQ(s.stage->OperationsInPhaseFinished(), tavrel ? 1 : 0);
        EXPECT_EQ(logs.Contains(LogLevel::Warning, "the selected game has no stage"), !tavrel);
    }
}

TEST(TavrelStageTest, AStageWithNothingSetWarnsOncePerPieceAndDoesNothingElse) {
    LogCapture logs;
    TavrelScene s(false);
    std::vector<std::string> problems;
    // Asking for the layout problems here yields their texts, and each must stand in the log
    // exactly once.
    s.stage->CheckLayout(problems);
    EXPECT_EQ(problems.size(), 7u);
    for (const std::string& p : problems)
        EXPECT_EQ(logs.Count(p), 1u) << p;

    s.Tap(*s.next);
    s.stage->GoToNextPhase();
    s.stage->GoToPreviousPhase();
    s.stage->NewOperationFinished();
    s.stage->PlayClockTimerAnimation();
    s.stage->ShowTutorialHint(nullptr, true);
    s.stage->HideTutorialHint();
    s.stage->OpenPopup(nullptr);
    s.stage->ClosePopup();
    // Longer than the 3.9 seconds of a clock run, so a run started in spite of the unset pieces
    // would have had time to act.
    s.t.Seconds(4);
    EXPECT_EQ(s.stage->CurrentPhase(), 0);
    EXPECT_FALSE(s.clock->ActiveSelf());
    EXPECT_FALSE(s.tutorial->ActiveSelf());

    // A popup without its controller opens and closes all the same.
    SceneObject& bare = s.t.Make("Bare");
    bare.AddRect();
    auto& group = bare.AddComponent<PanelGroup>();
    s.stage->OpenPopup(&group);
    s.stage->ClosePopup();
    EXPECT_FALSE(group.interactable);
    // One warning for the opening and one for the closing.
    EXPECT_EQ(logs.Count("has no AnimationController"), 2u);
}

// ---------------------------------------------------------------------------------------------
// The end of the treatment

TEST(TavrelStageTest, TheLastToolDoneCelebratesOnceAndTheNextPatientControlPulses) {
    LogCapture logs;
    Testing::TavrelTools s;
    Testing::TavrelInjury first = s.Flat("First", {-350, 0});
    Testing::TavrelInjury second = s.Flat("Second", {350, 0});
    // Nothing in this test hands this control to the stage, so the pulse checked below relies on
    // the stage coming upon it in the scene.
    SceneObject& nextPatient = s.t.Make("NextPatientButton", s.tutorial->Parent());
    auto& rasp = s.MakeTool<Tavrel::Items::Rasp>("Rasp", {-700, -500}, [&](auto& r) {
        r.healingTime = 0.2f;
        r.injuriesToMaintain.push_back(first.object);
    });
    // Each rasp has an injury of its own, so finishing the first one leaves a tool with work to do
    // and the treatment incomplete.
    auto& other = s.MakeTool<Tavrel::Items::Rasp>("OtherRasp", {-700, -200}, [&](auto& r) {
        r.healingTime = 0.2f;
        r.injuriesToMaintain.push_back(second.object);
    });
    s.Ready();
    s.Events();
    s.Place(rasp, *first.object);
    s.t.Seconds(1);
    ASSERT_EQ(s.stage->OperationsInPhaseFinished(), 1);
    EXPECT_FALSE(s.stage->HandTreatedShown()) << "a callus is left";
    EXPECT_FALSE(s.success->IsEmitting());

    s.Place(other, *second.object);
    s.t.Seconds(1);
    // Two operations are enough here: the celebration waits for the tools to have nothing left to
    // heal, not for the counter to reach five.
    EXPECT_TRUE(s.stage->HandTreatedShown());
    EXPECT_TRUE(s.success->IsEmitting());
    EXPECT_EQ(s.Events({"once:BadgeEarned"}), (Events{"once:BadgeEarned"}));
    // The scale rises and falls, so a single reading could miss the pulse. The largest value over
    // 60 frames is kept instead.
    float largest = 1;
    for (int i = 0; i < 60; ++i) {
        s.t.Frames(1);
        largest = std::max(largest, nextPatient.LocalScale().x);
    }
    EXPECT_GT(largest, 1.1f);
    // Another operation later (a finished tool used again counts nothing) does not celebrate
    // again.
    s.stage->NewOperationFinished();
    // The first celebration's event was already taken by the read above, so one found here would
    // be a second celebration.
    EXPECT_TRUE(s.Events({"once:BadgeEarned"}).empty());
}

}  // namespace
