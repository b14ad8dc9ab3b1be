/*
 * Checks the patient selection: which patients may be played, what a choice triggers, and how the
 * popups and locks behave. Selection builds a canvas with four patients in the arrangement of the
 * chosen game, starts the selection component and empties the trace, so a test sees only its own
 * events. A free patient leads through the selection component to the menu component, which closes
 * the overlay and loads the stage; a locked one opens the video popup instead. The chosen number
 * and the unlocks are held by the state service.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "menus/MainMenuManager.h"
#include "menus/PatientSelectManager.h"

namespace {

using Common::Game;
using Platform::SceneObject;
using Quenby::PatientSelectManager;
using Testing::MenuWorld;

// Four patients. For Tavrel the patient object carries its controller and lock; for Quenby
// they are on its parent (the cell). Patients 2 and 3 show a lock; a sparkle decoration; the two
// popups; the menu component with its overlay.
struct Selection : MenuWorld {
    SceneObject* canvas = nullptr;
    std::vector<SceneObject*> holders;  // what carries the controller and the lock
    SceneObject* sparkles = nullptr;
    SceneObject* watch = nullptr;
    SceneObject* noVideo = nullptr;
    SceneObject* overlay = nullptr;
    SceneObject* sound = nullptr;
    PatientSelectManager* selection = nullptr;

    // The game and the unlocks go into the state before the selection component exists, since its
    // first frame uses them to decide which locks to show. Passing false for withMenu leaves out
    // the component that loads scenes.
    explicit Selection(Game game, std::vector<int> unlocked = {}, bool withMenu = true) {
        state->SetSelectedGameToPlay(game);
        for (int n : unlocked)
            state->unlockedPatientIndexes->push_back(n);
        canvas = &Make("Canvas");
        canvas->AddComponent<Platform::Canvas>();
        SceneObject& content = Make("Content", canvas);
        std::vector<Platform::Ref<SceneObject>> patients;
        for (int i = 0; i < 4; ++i) {
            SceneObject& cell = Make("Cell" + std::to_string(i), &content);
            // The holder turns out to be the cell in both games. What differs is whether the
            // listed patient is that cell or a child of it, so the controller has to look for the
            // lock in a different place for each game.
            SceneObject& patient = game == Game::Tavrel ? cell : Make("Patient", &cell);
            SceneObject& holder = game == Game::Tavrel ? patient : cell;
            Animated(holder, {"CharacterSelected", "CharacterLocked"});
            // Patients 2 and 3 get a lock image even when they are listed as unlocked; hiding it
            // is left to the selection component.
            if (i >= 2)
                Make("LockImage", &holder);
            holders.push_back(&holder);
            patients.emplace_back(&patient);
        }
        sparkles = &Make("Sparkles", canvas);
        watch = &Popup(*canvas, "Watch", {0, 1500});
        noVideo = &Popup(*canvas, "NoVideo", {0, -1500});
        sound = &Clickable(*canvas, "Sound", {500, 500});
        Make("Icon", sound).AddComponent<Platform::Image>();
        overlay = &Overlay(canvas);
        if (withMenu)
            Make("Menu").AddComponent<Quenby::MainMenuManager>().loadingHolder = overlay;
        selection = &Make("Selection").AddComponent<PatientSelectManager>();
        selection->listOfCharacters = patients;
        selection->watchVideoToUnlockCharacterPopup = watch->GetComponent<Platform::PanelGroup>();
        selection->rewardVideoNotAvailablePopup = noVideo->GetComponent<Platform::PanelGroup>();
        selection->audioButton = sound;
        selection->particles = {sparkles};
        // The first frame starts the component with all its fields set.
        t.Frames(1);
        // Throws away what the start-up traced, so that later reads can compare whole lists.
        Events();
    }
    bool InputOn() const { return canvas->GetComponent<Platform::Canvas>()->pointerInputEnabled; }
    // False both for a hidden lock and for a patient that has no lock image at all, such as
    // patient 1.
    bool Locked(int i) const {
        SceneObject* lock = holders[i]->FindChild("LockImage");
        return lock && lock->ActiveSelf();
    }
};

TEST(PatientSelectManager, OnTheFirstStartOnlyPatientsZeroAndOneArePlayable) {
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        for (int i = 0; i < 4; ++i) {
            // A new world for each patient, because a choice changes the input, the sparkles and
            // the popup, and would colour the next one.
            Selection s(game);
            EXPECT_EQ(s.selection->IsPatientFree(i), i < 2) << i;
            s.selection->SelectPatient(i);
            EXPECT_EQ(s.state->selectedPatientIndex, i);
            s.t.Frames(1);
            std::vector<std::string> expected =
                i < 2 ? std::vector<std::string>{"once:PatientSelected", "anim:CharacterSelected"}
                      : std::vector<std::string>{"once:PatientSelected", "anim:CharacterLocked",
                                                 "once:WrongSound", "once:PopupArrive"};
            EXPECT_EQ(s.Events({"once:", "anim:Character"}), expected) << i;
            EXPECT_EQ(MenuWorld::IsOpen(*s.watch), i >= 2);
            // A free choice turns input off and hides the sparkles while the stage is on its way.
            // A locked one keeps both, since the player still has to answer the popup.
            EXPECT_EQ(s.InputOn(), i >= 2);
            EXPECT_EQ(s.sparkles->ActiveSelf(), i >= 2);
            EXPECT_EQ(
                s.holders[i]->GetComponent<Platform::AnimationController>()->CurrentStateName(),
                i < 2 ? "CharacterSelected" : "CharacterLocked");
        }
    }
}

TEST(PatientSelectManager, AFreePatientOpensTheStageBehindTheOverlayAfterOnePointTwoSeconds) {
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        Selection s(game);
        std::string start = s.ScenePath();
        s.selection->SelectPatient(1);
        // Two frames short of 1.2 seconds nothing of the loading may have begun, not even the
        // departure flag. The three frames below end one frame past it.
        s.t.Seconds(1.2 - 2 * Testing::kFrame);
        EXPECT_FALSE(s.state->playLoadingDepart);
        EXPECT_TRUE(s.Events({"anim:Loading"}).empty());
        s.t.Frames(3);
        EXPECT_TRUE(s.state->playLoadingDepart);
        EXPECT_EQ(s.Events({"anim:Loading"}), std::vector<std::string>{"anim:LoadingArriving"});
        // Brings the total to one frame short of 1.2 + 2 = 3.2 seconds, with the old scene still
        // active. Two more frames pass the mark and the stage must be open.
        s.t.Seconds(2 - 2 * Testing::kFrame);
        EXPECT_EQ(s.ScenePath(), start);
        s.t.Frames(2);
        EXPECT_EQ(s.ScenePath(),
                  game == Game::Tavrel ? "Scenes/Tavrel/MainStage" : "Scenes/Quenby/MainStage");
    }
}

TEST(PatientSelectManager, WithoutAMenuComponentAChosenPatientOpensNoStage) {
    Selection s(Game::Quenby, {}, false);
    std::string start = s.ScenePath();
    s.selection->SelectPatient(0);
    // Longer than the 3.2 seconds that the delay and the closing overlay take together, so a stage
    // that was going to open would be open.
    s.t.Seconds(4);
    // Input goes off at the choice and stays off, even though no stage follows.
    EXPECT_FALSE(s.InputOn());
    EXPECT_EQ(s.ScenePath(), start);
    EXPECT_EQ(s.Events({"log:"}).size(), 1u);
}

TEST(PatientSelectManager, UnlockedPatientsLoseTheirLocksInTheirOwnGameOnly) {
    {
        // The inner block ends this world before the Tavrel one is built, so the two never hold
        // their services at the same time.
        Selection quenby(Game::Quenby, {3});
        EXPECT_TRUE(quenby.Locked(2));
        EXPECT_FALSE(quenby.Locked(3));
        EXPECT_TRUE(quenby.selection->IsPatientFree(3));
        quenby.selection->SelectPatient(3);
        quenby.t.Frames(1);
        EXPECT_FALSE(MenuWorld::IsOpen(*quenby.watch));
    }
    Selection tavrel(Game::Tavrel);  // the Quenby unlock is not Tavrel's
    EXPECT_TRUE(tavrel.Locked(3));
    EXPECT_FALSE(tavrel.selection->IsPatientFree(3));
    // The advert service reaches the locks through the scene's controller, per game.
    auto* selection = Common::MainStage::PatientSelection::Of(tavrel.t.world);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->LockImageOf(3), tavrel.holders[3]->FindChild("LockImage"));
    // Patient 1 has no lock image and 7 lies outside the list of four; a caller gets null in both
    // cases and must check for it.
    EXPECT_EQ(selection->LockImageOf(1), nullptr);
    EXPECT_EQ(selection->LockImageOf(7), nullptr);
}

TEST(PatientSelectManager, APatientNumberOutsideTheListWarnsAndChangesNothing) {
    // Just below the range, the first number past the four patients, and one far beyond.
    for (int n : {-1, 4, 99}) {
        Selection s(Game::Quenby);
        // A known earlier choice, so that an overwritten index would be noticed.
        s.state->selectedPatientIndex = 1;
        s.selection->SelectPatient(n);
        s.t.Frames(1);
        EXPECT_EQ(s.state->selectedPatientIndex, 1) << n;
        std::vector<std::string> events = s.Events();
        ASSERT_EQ(events.size(), 1u) << n;
        // Searching from position 0 backwards makes this a prefix test. With exactly one event, a
        // log line also means no sound and no animation.
        EXPECT_EQ(events[0].rfind("log:", 0), 0u);
        EXPECT_TRUE(s.InputOn());
    }
}

TEST(PatientSelectManager, WatchingAVideoWithNoneReadyOpensTheNoVideoNotice) {
    Selection s(Game::Quenby);
    s.selection->SelectPatient(2);
    ASSERT_TRUE(MenuWorld::IsOpen(*s.watch));
    s.t.Frames(1);
    // Drops the sounds of the choice itself, so that the list below holds only the exchange of
    // popups.
    s.Events();
    s.selection->WatchAdToUnlockCharacter();
    EXPECT_FALSE(MenuWorld::IsOpen(*s.watch));
    EXPECT_EQ(s.watch->AnchoredPosition().y, 1500) << "back where it rested";
    EXPECT_TRUE(MenuWorld::IsOpen(*s.noVideo));
    // One popup is open at a time: the video popup has closed before the notice takes its place.
    EXPECT_EQ(s.selection->CurrentlyOpenPopup(), s.noVideo->GetComponent<Platform::PanelGroup>());
    s.t.Frames(1);
    EXPECT_EQ(s.Events({"once:"}),
              (std::vector<std::string>{"once:PopupDepart", "once:PopupArrive"}));
    EXPECT_TRUE(s.Locked(2));
    s.selection->ClosePopup();
    EXPECT_FALSE(MenuWorld::IsOpen(*s.noVideo));
    // Each popup returns to its own resting place, here below the canvas centre rather than above
    // it.
    EXPECT_EQ(s.noVideo->AnchoredPosition().y, -1500);
    s.selection->ClosePopup();  // none open: nothing
    s.t.Frames(1);
    // Two calls but one departure sound: the second close found nothing open and stayed silent.
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:PopupDepart"});
}

TEST(PatientSelectManager, TheSelectionsAudioButtonTogglesTheSoundOncePerClick) {
    // The scene's menu component leaves audioButton unset, so one click is one toggle.
    Selection s(Game::Tavrel);
    s.Tap(*s.sound);
    EXPECT_TRUE(s.audio->IsAudioTurnedOff());
    s.Tap(*s.sound);
    EXPECT_FALSE(s.audio->IsAudioTurnedOff());

    std::vector<std::string> problems;
    s.selection->CheckLayout(problems);
    EXPECT_TRUE(problems.empty());
    // With both components on the same button one click would switch the sound off and straight on
    // again, which is what the check reports.
    s.t.world.FindFirst<Quenby::MainMenuManager>()->audioButton = s.sound;
    s.selection->CheckLayout(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("toggle twice"), std::string::npos);
}

}  // namespace
