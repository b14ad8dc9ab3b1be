/*
 * Drives a MainStageManager through its calls, key presses and taps in a simulated scene, and
 * checks what it leaves behind: phase and operation counts, open popups, animation states, sounds,
 * log lines and the active scene. A test builds a fresh stage, acts on it, then advances simulated
 * time by seconds or until a condition holds. Timings are checked as frame counts, usually within
 * one frame, and consecutive waits add up, since each starts where the last one ended. The later
 * tests take pieces of the scene away to show that the stage reports them and keeps going.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StageScene.h"
#include "platform/core/Log.h"

using namespace Platform;
using Quenby::MainStage::MainStageManager;
using Testing::StageOptions;
using Testing::StageScene;

namespace {

// Frames in a simulated second: a delay of 0.2 s is expected as 12 frames. The timing checks hold
// only while the test world steps at this rate.
constexpr double kFps = 60;

// A missing object or controller counts as not being in the state, so this can be polled before
// the thing watched exists.
bool InState(SceneObject* o, const char* state) {
    auto* c = o ? o->GetComponent<AnimationController>() : nullptr;
    return c && c->IsInState(state);
}
// For controllers reached directly, such as the patient's or a cached one; null gives false here
// too.
bool InState(AnimationController* c, const char* state) {
    return c && c->IsInState(state);
}

// One problem to a line, for the message of a failed check; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

// ---------------------------------------------------------------------------------------------
// The patient

TEST(MainStageManagerTest, PlacesACloneOfTheSelectedTemplateUnderTheHolder) {
    for (int index : {0, 1}) {
        SCOPED_TRACE("patient " + std::to_string(index));
        StageScene s({.selectedPatientIndex = index});
        EXPECT_EQ(MainStageManager::Instance.Get(), s.stage);
        SceneObject* patient = s.Patient();
        ASSERT_NE(patient, nullptr);
        // The patient must be a copy: the template itself stays where it is, and only its name,
        // scale and place are matched.
        EXPECT_NE(patient, s.templates[index]);
        EXPECT_EQ(patient->Name(), s.templates[index]->Name());
        EXPECT_TRUE(patient->ActiveInHierarchy());
        EXPECT_EQ(patient->LocalScale(), s.templates[index]->LocalScale());
        // The clone's local x and y are the template's anchored position, with z set to 0.
        Vec2 anchored = s.templates[index]->AnchoredPosition();
        EXPECT_EQ(patient->LocalPosition(), (Vec3{anchored.x, anchored.y, 0}));
    }
}

// One number below the first template and one past the last. After the error the test goes on
// through the opening, a phase change and the way home, to show that none of them needs a patient.
TEST(MainStageManagerTest, PatientNumberWithoutATemplatePlacesNobodyAndLeavesTheStageUsable) {
    for (int index : {-1, 2}) {
        SCOPED_TRACE("patient " + std::to_string(index));
        // Capturing starts before the scene is built, because the error is logged while the stage
        // is being set up.
        LogCapture logs;
        StageScene s({.selectedPatientIndex = index});
        EXPECT_TRUE(logs.Contains(LogLevel::Error, "no patient is placed"));
        EXPECT_EQ(s.holder->ChildCount(), 0u);

        s.stage->CharacterZoomIn();
        s.t.Seconds(2);
        EXPECT_TRUE(s.groups[0]->ActiveSelf()) << "the opening runs without a patient";
        s.PressKey("n");
        EXPECT_EQ(s.stage->CurrentPhase(), 1);
        s.t.Seconds(2);
        s.stage->GoToHomeMenu();
        // Leaving takes 2 s, so 2.2 s ends just after the menu has loaded.
        s.t.Seconds(2.2);
        EXPECT_EQ(s.t.world.ActiveScene().Path(), "Scenes/Quenby/MainMenu");
    }
}

// ---------------------------------------------------------------------------------------------
// The opening

TEST(MainStageManagerTest, OpeningZoomsInShowsTheTrayAndThenTheFirstInjuries) {
    StageScene s;
    // Held as Refs because the opening destroys these objects: a Ref then reads as none, where a
    // plain pointer would dangle.
    Ref<SceneObject> zoomButton = s.zoomButton, hand = s.handClick, cover = s.itemsCover;
    s.stage->CharacterZoomIn();
    EXPECT_FALSE(zoomButton->ActiveInHierarchy()) << "the zoom button goes at once";

    // Polls frame by frame and gives the number of frames passed, here about 60 for the one second
    // before the zoom.
    int zoom = s.FramesUntil([&] { return InState(s.holder, "CharacterZoomAnimation"); });
    EXPECT_NEAR(zoom, 1.0 * kFps, 1);
    EXPECT_TRUE(zoomButton.IsNone());
    EXPECT_FALSE(s.tray->ActiveSelf());

    // Counted from the zoom, not from the call: about 12 frames more.
    int items = s.FramesUntil([&] { return s.tray->ActiveSelf(); });
    EXPECT_NEAR(items, 0.2 * kFps, 1);
    EXPECT_TRUE(hand.IsNone());
    EXPECT_TRUE(InState(s.tray, "ShowItems"));
    EXPECT_TRUE(InState(s.PatientAnimator(), "CharacterEZoom1"));
    EXPECT_FALSE(s.groups[0]->ActiveSelf());

    int injuries = s.FramesUntil([&] { return s.groups[0]->ActiveSelf(); });
    // 0.44 s is 26.4 frames, so 26 or 27 pass. From CharacterZoomIn to the first injuries that
    // makes 1.64 s in all.
    EXPECT_NEAR(injuries, (0.14 + 0.3) * kFps, 1);
    EXPECT_TRUE(cover.IsNone());
    // The group comes up with the eye injuries inside it still hidden.
    EXPECT_FALSE(s.eyesInjuries->ActiveSelf());
    EXPECT_EQ(s.stage->CurrentPhase(), 0);
}

// ---------------------------------------------------------------------------------------------
// Phases, operations and badges

TEST(MainStageManagerTest, EveryPhaseNeedsItsTargetAndIsPreparedOnEntering) {
    StageScene s;
    s.t.Seconds(1);
    // An empty function means there is nothing to watch for on entering that phase, and the loop
    // then just lets the time pass.
    struct Entering {
        // What the stage has done 0.5 s after the continue; then, for the injury groups, what
        // follows 1.3 s later.
        std::function<bool()> prepared;
        std::function<bool()> later;
    };
    auto patient = [&] { return s.PatientAnimator(); };
    // Operations needed to complete phases 0 to 6, indexed by the phase being left.
    const int targets[] = {4, 4, 1, 1, 1, 1, 1};
    // Indexed by the phase being entered, so it has one entry more than targets: the loop reads
    // entering[phase + 1], and leaving phase 6 reads the entry for 7.
    const Entering entering[] = {
        {},  // phase 0 is entered by the opening
        {[&] { return InState(patient(), "CharacterEZoom2"); },
         [&] { return s.groups[1]->ActiveSelf(); }},
        {},
        {[&] { return InState(patient(), "CharacterEZoom2Reverse") && !s.groups[1]->ActiveSelf(); },
         [&] { return s.groups[2]->ActiveSelf(); }},
        {[&] { return StageScene::IsOpen(s.colorTest); }},
        {[&] { return !patient()->Enabled(); }},
        {[&] {
            return StageScene::IsOpen(s.colorNumbers) && patient()->Enabled() &&
                   InState(patient(), "CharacterENormalIdle") &&
                   InState(s.holder, "CharacterZoomAnimationReverse");
        }},
        {[&] { return s.nextPatient->ActiveSelf(); }},
    };

    // Each round stops one report short of the target, then gives the last one. In phase 0, three
    // reports leave the count at 3 with no popup open; the fourth sets it back to 0 and opens the
    // badges popup.
    for (int phase = 0; phase < 7; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        ASSERT_EQ(s.stage->CurrentPhase(), phase);
        s.stage->ClosePopup();  // a quiz closes itself before it reports
        s.Report(targets[phase] - 1);
        EXPECT_EQ(s.stage->OperationsInPhaseFinished(), targets[phase] - 1);
        EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
        s.Report(1);
        EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 0);
        EXPECT_EQ(s.stage->CurrentlyOpenPopup(), StageScene::Group(s.badgesPopup));
        // Longer than the 2 s until the badge's sound, so nothing of this badge is still pending
        // when the phase changes.
        s.t.Seconds(2.5);

        // Switched on by hand first, so that finding them off afterwards proves the phase change
        // did it.
        for (auto& mark : s.doneMarks->Children())
            mark->SetActive(true);
        s.stage->GoToNextPhase();
        EXPECT_FALSE(StageScene::IsOpen(s.badgesPopup));
        EXPECT_EQ(s.Counter(), phase + 1);
        for (auto& mark : s.doneMarks->Children())
            EXPECT_FALSE(mark->ActiveSelf());

        const Entering& next = entering[phase + 1];
        if (next.prepared) {
            // Counted from the continue: 0.5 s is 30 frames, give or take one.
            EXPECT_NEAR(s.FramesUntil(next.prepared), 0.5 * kFps, 1);
        } else {
            // The same half second passes in phases with nothing to watch, so each round moves on
            // by at least that much.
            s.t.Seconds(0.5);
        }
        if (next.later) {
            // Counted from the moment the phase was prepared, so the group shows 78 frames after
            // that, or 1.8 s after the continue.
            EXPECT_NEAR(s.FramesUntil(next.later), 1.3 * kFps, 1);
        }
    }

    // Phase 7 has no target: a report there is logged as a warning and leaves the count at 0.
    LogCapture logs;
    s.Report(1);
    EXPECT_EQ(s.stage->CurrentPhase(), 7);
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 0) << "nothing counts after the last phase";
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "phase 7 is ignored"));
    // The key still advances past the last phase, and reports in phase 8 are not counted either.
    s.PressKey("n");
    s.Report(1);
    EXPECT_EQ(s.stage->CurrentPhase(), 8);
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 0);
}

TEST(MainStageManagerTest, BadgeAnimatesAfterOneSecondAndSoundsAfterTwo) {
    StageScene s;
    // Four reports are phase 0's whole target, so this completes it and opens the badges popup at
    // once.
    s.Report(4);
    EXPECT_TRUE(StageScene::IsOpen(s.badgesPopup));
    EXPECT_EQ(s.badgesPopup->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_EQ(s.Sounds("PopupArrive"), 1u);

    EXPECT_NEAR(s.FramesUntil([&] { return s.badges[0]->Enabled(); }), 1.0 * kFps, 1);
    EXPECT_EQ(s.Sounds("BadgeEarned"), 0u);
    // Counted from the animation, which puts the sound 2 s after the last report.
    EXPECT_NEAR(s.FramesUntil([&] { return s.Sounds("BadgeEarned") == 1; }), 1.0 * kFps, 1);
    EXPECT_EQ(s.stage->CurrentPhase(), 0) << "the badge does not advance the phase";
    EXPECT_TRUE(StageScene::IsOpen(s.badgesPopup));
}

// The pending badge is not cancelled by continuing. It fires 1 s after the phase was completed and
// picks the badge of the phase current at that moment: after 0.5 s in phase 0, the other 0.5 s
// ends in phase 1, so badge 1 animates and badge 0 does not.
TEST(MainStageManagerTest, ContinuingBeforeTheBadgeAnimatesAwardsTheNewPhasesBadge) {
    StageScene s;
    s.Report(4);
    s.t.Seconds(0.5);
    s.stage->GoToNextPhase();
    EXPECT_FALSE(StageScene::IsOpen(s.badgesPopup));
    EXPECT_NEAR(s.FramesUntil([&] { return s.badges[1]->Enabled(); }), 0.5 * kFps, 1);
    EXPECT_FALSE(s.badges[0]->Enabled());
}

TEST(MainStageManagerTest, ReportsPastTheTargetStartANewCountInTheSamePhase) {
    StageScene s;
    // The fourth report completes the phase and resets the count; the fifth starts the new one at
    // 1.
    s.Report(5);
    EXPECT_EQ(s.stage->CurrentPhase(), 0);
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 1);
    // Three more bring the count from 1 to 4, which completes the phase again, as it has not been
    // left.
    s.Report(3);
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 0) << "a second badge of phase 0";
    // The popup that is already open is not opened again, so it keeps its resting place.
    EXPECT_EQ(s.Sounds("PopupArrive"), 1u);
    s.stage->GoToNextPhase();
    EXPECT_EQ(s.badgesPopup->AnchoredPosition(), (Vec2{0, 1500})) << "back home, out of view";
}

// The key skips the target and the badge. Unlike completing a phase, it leaves the count alone, so
// the 2 reports of phase 1 are still there in phase 2.
TEST(MainStageManagerTest, TheNKeyAdvancesAtOnceAndCarriesTheCountOver) {
    StageScene s;
    s.PressKey("n");
    EXPECT_EQ(s.stage->CurrentPhase(), 1);
    s.Report(2);
    s.PressKey("n");
    EXPECT_EQ(s.stage->CurrentPhase(), 2);
    EXPECT_EQ(s.Counter(), 2);
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 2);
    // Past its target of one, phase 2 can never be completed by operations.
    s.Report(3);
    // The 2 carried over and the 3 new ones, with no reset in between.
    EXPECT_EQ(s.stage->OperationsInPhaseFinished(), 5);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    s.PressKey("n");
    EXPECT_EQ(s.stage->CurrentPhase(), 3);
}

// ---------------------------------------------------------------------------------------------
// Popups

TEST(MainStageManagerTest, PopupOpensAtTheCentreAndReturnsToItsPlace) {
    StageScene s;
    PanelGroup* quiz = StageScene::Group(s.colorTest);
    // Closing with nothing open must be harmless and silent, as no departure sound follows.
    s.stage->ClosePopup();
    EXPECT_EQ(s.Sounds("PopupDepart"), 0u) << "nothing open, nothing closed";

    s.stage->OpenPopup(quiz);
    EXPECT_EQ(s.Sounds("PopupArrive"), 1u);
    EXPECT_EQ(s.colorTest->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_TRUE(StageScene::IsOpen(s.colorTest));
    EXPECT_EQ(quiz->alpha, 1.0f);
    EXPECT_TRUE(quiz->interactable);
    EXPECT_TRUE(quiz->blocksInput);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), quiz);

    // Started by hand, so that closing has an effect to stop.
    s.particles->Play();
    s.stage->ClosePopup();
    EXPECT_EQ(s.Sounds("PopupDepart"), 1u);
    // The place the scene gave the popup, remembered when it was opened.
    EXPECT_EQ(s.colorTest->AnchoredPosition(), (Vec2{2000, 0}));
    EXPECT_FALSE(StageScene::IsOpen(s.colorTest));
    EXPECT_FALSE(quiz->interactable);
    EXPECT_FALSE(quiz->blocksInput);
    EXPECT_EQ(quiz->alpha, 1.0f) << "the fade is the closing animation's";
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_FALSE(s.particles->IsEmitting()) << "closing ends the celebration";
}

// Open popups form a stack: closing without an argument takes the top one, closing a given one
// takes it from wherever it lies, and the one then on top becomes the open popup.
TEST(MainStageManagerTest, APopupOpenedOverAnotherStacksAndEachGoesBackToItsOwnPlace) {
    StageScene s;
    PanelGroup* first = StageScene::Group(s.colorTest);
    PanelGroup* second = StageScene::Group(s.noVideo);
    s.stage->OpenPopup(first);
    s.stage->OpenPopup(second);
    // Later siblings are drawn on top, so the open popup has to be the last child of its parent.
    EXPECT_EQ(s.noVideo->SiblingIndex() + 1, static_cast<int>(s.noVideo->Parent()->ChildCount()))
        << "the open popup is drawn over the others";

    s.stage->ClosePopup();
    EXPECT_EQ(s.noVideo->AnchoredPosition(), (Vec2{0, -1500}));
    EXPECT_TRUE(StageScene::IsOpen(s.colorTest)) << "the first is still open";
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), first) << "and the open one again";

    // Opened again while under another, a popup comes to the top and keeps its own place.
    s.stage->OpenPopup(second);
    // The first popup is already at the centre here; opening it again only changes the order,
    // which is now second below, first on top.
    s.stage->OpenPopup(first);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), first);
    s.stage->ClosePopup(second);  // by name, from under the first
    EXPECT_EQ(s.noVideo->AnchoredPosition(), (Vec2{0, -1500}));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), first);
    s.stage->ClosePopup();
    EXPECT_FALSE(StageScene::IsOpen(s.colorTest));
    // Its home in the scene, not the centre where it stood when opened the second time.
    EXPECT_EQ(s.colorTest->AnchoredPosition(), (Vec2{2000, 0}));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);

    // Closing what is not open changes nothing.
    const size_t departs = s.Sounds("PopupDepart");
    s.stage->ClosePopup();
    // A popup that has already closed is ignored as well, even when it is named.
    s.stage->ClosePopup(first);
    EXPECT_EQ(s.Sounds("PopupDepart"), departs);
}

// ---------------------------------------------------------------------------------------------
// Clock, settings, audio

TEST(MainStageManagerTest, ClockLocksEveryToolAndUnlocksThemAllAfterwards) {
    StageScene s;
    // Switched on by hand, because the opening that shows the tray has not been run.
    s.tray->SetActive(true);
    s.tools[2]->SetEnabled(false);  // switched off by its tool for a moment, not finished
    s.stage->PlayClockTimerAnimation();
    EXPECT_FALSE(s.settings->ActiveSelf());
    EXPECT_TRUE(s.clock->ActiveSelf());
    EXPECT_TRUE(InState(s.clock->Children()[0].get(), "SmallClockActive"));
    for (auto* tool : s.tools)
        EXPECT_FALSE(tool->Enabled());

    // A press during the lock picks nothing up.
    SceneObject& tool = s.tools[0]->Object();
    // Input is queued and read on the next frame, so the tool can react only after the Frames call
    // below.
    s.t.world.GetInput().QueuePointerDown(
        s.t.world.GetCamera().WorldToScreen(tool.Position()).XY());
    s.t.Frames(1);
    EXPECT_FALSE(s.tools[0]->isHoldingItem);
    s.t.world.GetInput().QueuePointerUp({0, 0});

    // Starts from 1 because a frame has already run for the press above. 0.7 s is 42 frames.
    int sound = 1 + s.FramesUntil([&] { return s.Sounds("SmallClockSound") == 1; });
    EXPECT_NEAR(sound, 0.7 * kFps, 1);
    // Added to the sound's count so that the 3.9 s, 234 frames, are measured from the start of the
    // clock.
    int unlocked = sound + s.FramesUntil([&] { return !s.clock->ActiveSelf(); });
    EXPECT_NEAR(unlocked, 3.9 * kFps, 1);
    EXPECT_TRUE(s.settings->ActiveSelf());
    // This includes tools[2], which was off before the clock started: unlocking enables the tools
    // still in play and does not restore their earlier state.
    for (auto* t : s.tools)
        EXPECT_TRUE(t->Enabled()) << "every tool still in play";
    EXPECT_EQ(s.Sounds("SmallClockSound"), 1u);
}

TEST(MainStageManagerTest, LockingTheTrayDropsTheToolBeingHeld) {
    StageScene s;
    s.tray->SetActive(true);
    s.t.Frames(1);
    SceneObject& tool = s.tools[0]->Object();
    Input& input = s.t.world.GetInput();
    input.QueuePointerDown(s.t.world.GetCamera().WorldToScreen(tool.Position()).XY());
    s.t.Frames(1);
    // The rest of the test means nothing unless the tool is really held, so it stops here if the
    // press missed.
    ASSERT_TRUE(s.tools[0]->isHoldingItem);
    s.stage->PlayClockTimerAnimation();
    // Checked with no frame in between: the drop happens inside the call that locks the tray.
    EXPECT_FALSE(s.tools[0]->isHoldingItem) << "dropped";
    EXPECT_TRUE(s.tools[0]->ItemReleased()) << "and on its way home";
    // Just past the clock's 3.9 s, so the tools are unlocked again.
    s.t.Seconds(4);  // the finger is still down when the clock ends
    EXPECT_TRUE(s.tools[0]->Enabled());
    EXPECT_FALSE(s.tools[0]->isHoldingItem) << "the lock's drop holds";
    input.QueuePointerUp(input.PointerPosition());
    s.t.Frames(1);
}

// Completing a phase while a popup is open puts the badge off until that popup has closed, so the
// two are not shown together.
TEST(MainStageManagerTest, TheBadgeWaitsForTheOpenPopupThenShowsOnTopAndContinueClosesOnlyIt) {
    StageScene s;
    PanelGroup* quiz = StageScene::Group(s.colorTest);
    s.stage->OpenPopup(quiz);
    s.Report(4);
    // Long enough for the badge to have opened, animated and sounded if nothing had held it back.
    s.t.Seconds(2);
    EXPECT_FALSE(StageScene::IsOpen(s.badgesPopup)) << "never under the open popup";
    EXPECT_FALSE(s.badges[0]->Enabled());
    s.stage->ClosePopup(quiz);
    s.t.Frames(2);
    EXPECT_TRUE(StageScene::IsOpen(s.badgesPopup));
    EXPECT_EQ(s.badgesPopup->SiblingIndex() + 1,
              static_cast<int>(s.badgesPopup->Parent()->ChildCount()))
        << "drawn over everything beside it";
    // The second before the animation starts when the popup opens; the 2 s spent waiting do not
    // count. The tolerance is 2 because part of the two frames above may already belong to it.
    EXPECT_NEAR(s.FramesUntil([&] { return s.badges[0]->Enabled(); }), 1.0 * kFps, 2);

    // A notice opened over the badge stays when continue closes the badge.
    s.stage->OpenPopup(StageScene::Group(s.noVideo));
    // Continue closes the badges popup by name. Closing whatever is on top would take the notice
    // and leave the badge open.
    s.stage->GoToNextPhase();
    EXPECT_FALSE(StageScene::IsOpen(s.badgesPopup));
    EXPECT_TRUE(StageScene::IsOpen(s.noVideo));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), StageScene::Group(s.noVideo));
    EXPECT_EQ(s.stage->CurrentPhase(), 1);
}

TEST(MainStageManagerTest, SettingsIgnoreAPressWhileTheirAnimationRuns) {
    StageScene s;
    s.t.Seconds(1);  // the panel's idle state has played out
    s.stage->OpenSettings();
    EXPECT_EQ(s.Sounds("ButtonClick"), 1u);
    EXPECT_TRUE(s.settingsPanel->IsInState("OpenSettings"));
    s.t.Frames(5);
    // Five frames into the opening animation the call is dropped whole: no click sound, no change
    // of state, and nothing kept for later.
    s.stage->CloseSettings();
    EXPECT_EQ(s.Sounds("ButtonClick"), 1u);
    EXPECT_TRUE(s.settingsPanel->IsInState("OpenSettings"));
    // By now the opening has played out, so the same call goes through.
    s.t.Seconds(0.5);
    s.stage->CloseSettings();
    EXPECT_EQ(s.Sounds("ButtonClick"), 2u);
    EXPECT_TRUE(s.settingsPanel->IsInState("CloseSettings"));
}

TEST(MainStageManagerTest, TappingTheAudioButtonSwitchesSoundOffAndOn) {
    StageScene s;
    // The tap is queued in screen coordinates, so the button's world position is converted first.
    Vec2 centre = s.t.world.GetCamera().WorldToScreen(s.audioButton->Position()).XY();
    // A tap is a press and a release read on separate frames. The first turns the sound off, the
    // second turns it on again.
    for (bool off : {true, false}) {
        s.t.world.GetInput().QueuePointerDown(centre);
        s.t.Frames(1);
        s.t.world.GetInput().QueuePointerUp(centre);
        s.t.Frames(1);
        EXPECT_EQ(s.audio->IsAudioTurnedOff(), off);
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving the stage

TEST(MainStageManagerTest, LeavingPlaysTheOverlayForTwoSecondsThenLoads) {
    // One way of leaving, with or without the overlay. The operation is a member pointer, so the
    // same steps run for both exits.
    struct Case {
        const char* name;
        bool overlay;
        void (MainStageManager::*leave)();
        const char* scene;  // nullptr: the stage stays
        size_t clicks;      // after two calls in a row: a second one while leaving does nothing
    };
    // Going home clicks and going to the next patient does not. Without an overlay the stage does
    // not start leaving, so the second call home is not ignored and clicks again, giving 2.
    const Case cases[] = {
        {"home", true, &MainStageManager::GoToHomeMenu, "Scenes/Quenby/MainMenu", 1},
        {"next patient", true, &MainStageManager::GoToNextPatient, "Scenes/Quenby/PatientSelect",
         0},
        {"home, no overlay", false, &MainStageManager::GoToHomeMenu, nullptr, 2},
        {"next patient, no overlay", false, &MainStageManager::GoToNextPatient, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        StageScene s({.withLoadingOverlay = c.overlay});
        (s.stage->*c.leave)();
        (s.stage->*c.leave)();
        EXPECT_EQ(s.Sounds("ButtonClick"), c.clicks);
        // This and the flag below are expected even when there is no overlay and the stage stays.
        EXPECT_TRUE(logs.Contains("ShowInterstial")) << "the interstitial is asked for";
        EXPECT_TRUE(s.state->playLoadingDepart);
        // Waiting 3 s, longer than the 2 s a real departure takes, shows that no load is on its
        // way.
        if (!c.scene) {
            s.t.Seconds(3);
            EXPECT_EQ(s.t.world.ActiveScene().Path(), "Scenes/Test");
            continue;
        }
        // The overlay takes the input while it plays, so nothing beneath it can be pressed.
        EXPECT_TRUE(StageScene::Group(s.loading)->blocksInput);
        EXPECT_TRUE(InState(s.loading->Children()[0].get(), "LoadingArriving"));
        std::string target = c.scene;
        int frames = s.FramesUntil([&] { return s.t.world.ActiveScene().Path() == target; });
        // Counted from the two calls: 2 s is 120 frames, and the second call does not start the
        // time anew.
        EXPECT_NEAR(frames, 2.0 * kFps, 1);
        EXPECT_NE(s.t.world.Find("Arrived"), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The scene's side

TEST(MainStageManagerTest, SceneControlsReachTheOperationsByName) {
    StageScene s;
    // Builds a UI event with a single call that names the operation as text, the way a scene's
    // control holds it, and fires it at the stage.
    auto button = [&](const char* operation, ActionArgument argument) {
        UiEvent click;
        click.calls.push_back({Ref<Component>(s.stage), operation, std::move(argument)});
        click.Invoke();
    };
    // The argument is the popup's object, where direct calls pass its PanelGroup; the operation
    // finds the group itself.
    button("OpenPopup", Ref<SceneObject>(s.colorTest));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), StageScene::Group(s.colorTest));
    // An empty argument closes the popup on top.
    button("ClosePopup", {});
    EXPECT_EQ(s.colorTest->AnchoredPosition(), (Vec2{2000, 0}));
    button("GoToNextPhase", {});
    EXPECT_EQ(s.stage->CurrentPhase(), 1);
    button("ChangeUserInterfaceInteractionState", false);
    EXPECT_FALSE(s.tools[0]->Enabled());
    // An unknown name is answered with false.
    EXPECT_FALSE(s.stage->InvokeOperation("NoSuchOperation", {}));
}

TEST(MainStageManagerTest, LayoutCheckNamesEveryMissingPiece) {
    StageScene s;
    std::vector<std::string> problems;
    // An intact stage must give no problems, so that what is found further down comes from the
    // piece taken away.
    s.stage->CheckLayout(problems);
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    struct Case {
        const char* expected;
        std::function<void(StageScene&)> breakIt;
    };
    // Each case takes one piece from a finished stage and names part of the message expected.
    // Taking badges[6] away leaves indices 0 to 5, hence "holds 6 badges".
    const Case cases[] = {
        {"characterHolder is not set", [](StageScene& x) { x.stage->characterHolder = nullptr; }},
        {"characters[1] has no first child",
         [](StageScene& x) { x.templates[1]->Children()[0]->SetParent(nullptr); }},
        {"badgesPopup holds 6 badges",
         [](StageScene& x) { x.badges[6]->Object().SetParent(nullptr); }},
        {"tool \"Loose\" has no ItemDrag",
         [](StageScene& x) { x.t.Make("Loose", x.tools[0]->Object().Parent()); }},
        {"clockTimer has no first child",
         [](StageScene& x) { x.clock->Children()[0]->SetParent(nullptr); }},
        {"colorNumbersMiniGame has no PanelGroup",
         [](StageScene& x) { x.t.world.Destroy(*StageScene::Group(x.colorNumbers)); }},
        {"no object named \"EyesInjuries\"",
         [](StageScene& x) { x.eyesInjuries->SetName("Eyes"); }},
        {"no InjuriesManager", [](StageScene& x) { x.t.world.Destroy(x.injuries->Object()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh stage for each case, so that breakages do not add up.
        StageScene broken;
        c.breakIt(broken);
        broken.t.Frames(1);
        problems.clear();
        broken.stage->CheckLayout(problems);
        // Exactly one: a missing piece must not bring further complaints about things that depend
        // on it.
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

TEST(MainStageManagerTest, MissingPiecesAreWarnedOnceOnCreationAndNeverCrash) {
    LogCapture logs;
    // The pieces are cleared through the scene's own hook, so the stage comes up without them and
    // warns during creation.
    StageScene s({.adjust = [](MainStageManager& stage) {
        stage.characterHolder = nullptr;
        stage.itemsHolder = nullptr;
        stage.badgesPopup = nullptr;
        stage.clockTimer = nullptr;
        stage.settingsButtonHolder = nullptr;
        stage.nextPatientButton = nullptr;
        stage.colorTestMiniGame = nullptr;
        stage.phasesAnimator = nullptr;
    }});
    EXPECT_EQ(logs.Count("characterHolder is not set"), 1u);
    EXPECT_EQ(logs.Count("badgesPopup is not set"), 1u);

    s.stage->CharacterZoomIn();
    s.t.Seconds(2);
    // Nine rounds take the stage from phase 0 to 9, past the last phase with a target. The 2.2 s
    // cover the badge's animation and sound; the 2 s after the key cover the 1.8 s of preparations
    // on entering a phase.
    for (int phase = 0; phase < 9; ++phase) {
        s.stage->ClosePopup();
        s.Report(4);
        s.t.Seconds(2.2);
        s.PressKey("n");
        s.t.Seconds(2);
    }
    EXPECT_EQ(s.stage->CurrentPhase(), 9);
    s.stage->PlayClockTimerAnimation();
    s.stage->OpenSettings();
    s.stage->CloseSettings();
    s.t.Seconds(4);
    // Still one: using the stage for nine phases has not repeated the warnings given on creation.
    EXPECT_EQ(logs.Count("characterHolder is not set"), 1u);
    EXPECT_EQ(logs.Count("badgesPopup is not set"), 1u);
}

// Here the component stands alone, with none of its fields assigned, and its operations are called
// one after another.
TEST(MainStageManagerTest, AStageWithNothingSetUpDoesNothing) {
    LogCapture logs;
    Testing::TestWorld t;
    auto& stage = t.Make("Stage").AddComponent<MainStageManager>();
    t.Frames(1);
    stage.CharacterZoomIn();
    stage.NewOperationFinished();
    stage.PlayClockTimerAnimation();
    stage.OpenSettings();
    stage.ToggleAudio();
    stage.OpenPopup(nullptr);
    stage.ClosePopup();
    stage.GoToNextPatient();
    t.world.GetInput().QueueKey("n");
    // Well over the 2 s that leaving would take, so a scene load begun above would show.
    t.Seconds(5);
    // The key needs nothing from the scene, so the phase is the one thing that moves.
    EXPECT_EQ(stage.CurrentPhase(), 1);
    EXPECT_EQ(t.world.ActiveScene().Path(), "Scenes/Test");
}

}  // namespace
