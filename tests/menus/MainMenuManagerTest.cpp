/*
 * Drives the main menu in a simulated world and checks the overlay, scene changes, clicks, music,
 * links and sound button. The tests build a MenuScene, call the menu or tap, let simulated time
 * run, then read the trace, the active scene and the services. Leaving for home sets
 * playLoadingDepart in the game state, and a menu born with it set plays the overlay's departure.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "menus/MainMenuManager.h"
#include "stage/LoadingOverlay.h"

namespace {

using Common::Game;
using Quenby::MainMenuManager;
using Testing::MenuWorld;

struct MenuScene : MenuWorld {
    Platform::SceneObject* overlay = nullptr;
    MainMenuManager* menu = nullptr;

    // The menu component is created after the services, as a scene arriving later in the run.
    explicit MenuScene(Game game = Game::Quenby, bool withOverlay = true, bool depart = false) {
        state->SetSelectedGameToPlay(game);
        state->playLoadingDepart = depart;
        if (withOverlay)
            overlay = &Overlay();
        Platform::SceneObject& object = Make("Menu");
        menu = &object.AddComponent<MainMenuManager>();
        menu->loadingHolder = overlay;
        menu->rateUpLink = "https://clinic-games.example/rate";
        menu->privacyPolicyLink = "https://clinic-games.example/privacy";
        // The game state and the menu's fields must be set before this. One test reads the
        // departure event without running a frame, so the flush alone has to start it.
        t.world.FlushBirths();
    }
};

TEST(MainMenuManager, AnArrivalPlaysTheDepartureOnlyOnceTheRunHasChangedSceneBehindTheOverlay) {
    {
        MenuScene fresh(Game::Quenby, true, false);
        fresh.t.Frames(2);
        EXPECT_TRUE(fresh.Events({"anim:Loading"}).empty());
        EXPECT_FALSE(MenuWorld::Blocks(*fresh.overlay));
    }
    MenuScene later(Game::Quenby, true, true);
    EXPECT_EQ(later.Events({"anim:Loading"}), std::vector<std::string>{"anim:LoadingDeparting"});
    EXPECT_TRUE(MenuWorld::Blocks(*later.overlay));
    // Two frames short of the one second departure, input is still held. Three more frames end one
    // frame past it, which pins the release to that gap.
    later.t.Seconds(1 - 2 * Testing::kFrame);
    EXPECT_TRUE(MenuWorld::Blocks(*later.overlay)) << "input is held for the whole departure";
    later.t.Frames(3);
    EXPECT_FALSE(MenuWorld::Blocks(*later.overlay));
}

TEST(MainMenuManager, TheOverlayKeepsBlockingAfterItsDepartureWhileAnUnlockAnimationIsWanted) {
    // The first menu is born with the flag clear and plays nothing. The second shares its overlay
    // and finds both flags set, and 1.5 seconds outlasts the one second departure.
    MenuScene scene(Game::Quenby, true, false);
    scene.state->playLoadingDepart = true;
    scene.state->playCharacterUnlockAnimation = true;
    Platform::SceneObject& second = scene.Make("Second");
    second.AddComponent<MainMenuManager>().loadingHolder = scene.overlay;
    scene.t.Seconds(1.5);
    EXPECT_TRUE(MenuWorld::Blocks(*scene.overlay));
}

TEST(MainMenuManager, HomeClosesTheOverlayForTwoSecondsThenOpensTheGamesMenu) {
    const struct {
        Game game;
        const char* menu;
    } cases[] = {{Game::Quenby, "Scenes/Quenby/MainMenu"},
                 {Game::Tavrel, "Scenes/Tavrel/MainMenu"}};
    for (const auto& c : cases) {
        MenuScene scene(c.game);
        std::string start = scene.ScenePath();
        // The coming scene is named (for a window to prepare its pictures) once the overlay
        // covers the screen.
        const double began = scene.t.world.Time();
        scene.menu->GoToHomeMenu();
        EXPECT_TRUE(scene.state->playLoadingDepart);
        EXPECT_TRUE(MenuWorld::Blocks(*scene.overlay));
        scene.t.Frames(1);
        EXPECT_EQ(scene.Events({"anim:Loading", "once:"}),
                  (std::vector<std::string>{"once:ButtonClick", "anim:LoadingArriving"}));
        double named = -1;
        std::string coming;
        // Stops about two frames short of two seconds, with 1e-9 to absorb rounding in the summed
        // frame times. The three frames after the loop end just past two seconds, so the scene
        // must change in between.
        while (scene.t.world.Time() - began < 2 - 2 * Testing::kFrame - 1e-9) {
            scene.t.Frames(1);
            if (named < 0 && scene.t.world.ComingScene()) {
                named = scene.t.world.Time() - began;
                coming = scene.t.world.ComingScene()->Path();
            }
        }
        EXPECT_EQ(scene.ScenePath(), start) << c.menu;
        scene.t.Frames(3);
        EXPECT_EQ(scene.ScenePath(), c.menu);
        EXPECT_EQ(coming, c.menu);
        EXPECT_NEAR(named, Common::LoadingOverlay::CoveredSeconds, Testing::kFrame + 1e-9);
        EXPECT_EQ(scene.t.world.ComingScene(), nullptr) << "it has come";
    }
}

TEST(MainMenuManager, WithoutAnOverlayOrAGameTheControlsOnlyClick) {
    {
        MenuScene bare(Game::Quenby, false);
        std::string start = bare.ScenePath();
        bare.menu->GoToHomeMenu();
        bare.menu->ReturnToGameSelect();
        bare.menu->LoadSceneWithLoading("Scenes/Quenby/MainStage");
        // Three seconds outlast the two second close, so a load still pending would show as a
        // changed path. The three calls give one click between them, so two of them are silent
        // here.
        bare.t.Seconds(3);
        EXPECT_EQ(bare.ScenePath(), start);
        EXPECT_EQ(bare.Events({"once:"}), std::vector<std::string>{"once:ButtonClick"});
    }
    // One world at a time: the services of a second would stand down for the first one's.
    MenuScene pellan(Game::Pellan);
    std::string start = pellan.ScenePath();
    // The overlay is present this time, and it is the game that has nowhere to go. Both calls
    // still click, but no overlay animation may start.
    pellan.menu->GoToHomeMenu();
    pellan.menu->GoToPatientSelect();
    pellan.t.Seconds(3);
    EXPECT_EQ(pellan.ScenePath(), start);
    EXPECT_EQ(pellan.Events({"once:", "anim:"}),
              (std::vector<std::string>{"once:ButtonClick", "once:ButtonClick"}));
}

TEST(MainMenuManager, PlayOpensTheGamesPatientSelectionAtOnce) {
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        MenuScene scene(game);
        scene.menu->GoToPatientSelect();
        // One frame is enough because this route skips the overlay. After the load only the
        // services and the trace are read, as the menu belonged to the scene that was left.
        scene.t.Frames(1);
        EXPECT_EQ(scene.ScenePath(), game == Game::Tavrel ? "Scenes/Tavrel/PatientSelect"
                                                          : "Scenes/Quenby/PatientSelect");
        EXPECT_TRUE(scene.Events({"anim:Loading"}).empty());
        EXPECT_FALSE(scene.state->playLoadingDepart);
    }
}

TEST(MainMenuManager, BackFadesTheMusicOutOverThreeSecondsWhileTheOverlayCloses) {
    MenuScene scene(Game::Quenby);
    scene.audio->UpdateBackgroundMusic();
    scene.audio->FadeInBackgroundMusic(0.1f, true);
    scene.t.Seconds(0.5);
    ASSERT_FLOAT_EQ(scene.music->volume, 1);
    scene.menu->ReturnToGameSelect();
    EXPECT_FALSE(scene.state->playLoadingDepart) << "going back marks no departure";
    // Falling from 1 to 0 over three seconds, the volume is 0.5 after 1.5 seconds. The next 0.6
    // pass the scene change at two seconds and leave 1 - 2.1 / 3 = 0.3, so the fade has to survive
    // the load. It ends with the channel silent but still playing.
    scene.t.Seconds(1.5);
    EXPECT_NEAR(scene.music->volume, 0.5f, 0.05f);
    scene.t.Seconds(0.6);
    EXPECT_EQ(scene.ScenePath(), "Scenes/Common/MainMenu");
    EXPECT_GT(scene.music->volume, 0.05f) << "still fading in the game select";
    scene.t.Seconds(1);
    EXPECT_FLOAT_EQ(scene.music->volume, 0);
    EXPECT_TRUE(scene.music->IsPlaying());
}

TEST(MainMenuManager, TheLinksGoThroughTheWorldsOpenerWithAClick) {
    MenuScene scene;
    scene.menu->OpenRateUpLink();
    scene.menu->OpenPrivacyPolicyLink();
    EXPECT_EQ(scene.links, (std::vector<std::string>{"https://clinic-games.example/rate",
                                                     "https://clinic-games.example/privacy"}));
    scene.t.Frames(1);
    EXPECT_EQ(scene.Events({"once:"}),
              (std::vector<std::string>{"once:ButtonClick", "once:ButtonClick"}));

    std::vector<std::string> problems;
    scene.menu->rateUpLink = "http://clinic-games.example/rate";
    scene.menu->CheckLayout(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("https"), std::string::npos);
}

TEST(MainMenuManager, TheAudioButtonTogglesTheSound) {
    MenuScene scene;
    // No listener is added to the button here, so the toggling has to come from the menu's own
    // hookup.
    Platform::SceneObject& button = scene.Clickable(scene.Make("Canvas"), "Sound", {0, 0});
    scene.Make("Icon", &button).AddComponent<Platform::Image>();
    scene.menu->audioButton = &button;  // before the menu's first frame
    scene.t.Frames(1);
    scene.Tap(button);
    EXPECT_TRUE(scene.audio->IsAudioTurnedOff());
    scene.Tap(button);
    EXPECT_FALSE(scene.audio->IsAudioTurnedOff());
}

}  // namespace
