/*
 * Each test builds a fresh MenuWorld, puts one manager on a new object and steps simulated time by
 * frames or seconds. It then reads back the scene path, the saved state, the banner flag and the
 * music. Timed changes are bracketed, with one check just before the moment and one just after, so
 * both an early and a late change fail.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "menus/CommonMainMenuManager.h"
#include "menus/IntroManager.h"
#include "menus/SplashScreenManager.h"

namespace {

using Common::Game;
using Testing::MenuWorld;

TEST(IntroManager, AsksForTheStartInterstitialAfterFiveSecondsAndTheGameSelectFollows) {
    MenuWorld w;
    Platform::SceneObject& cover = w.Make("Black");
    // Starts hidden, so the later check can tell whether the manager switched it on.
    cover.SetActive(false);
    auto& intro = w.Make("Intro").AddComponent<IntroManager>();
    intro.interstitialBlackBackground = &cover;
    w.t.Frames(1);
    // The advert service finds the cover through the scene's controller.
    auto* screen = Common::MainStage::IntroScene::Of(w.t.world);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->InterstitialBlackBackground(), &cover);
    std::string start = w.ScenePath();
    // One frame has already run, so this stops two frames short of 5 s; the four frames below end
    // two past it.
    w.t.Seconds(5 - 3 * Testing::kFrame);
    EXPECT_EQ(w.ScenePath(), start);
    EXPECT_FALSE(cover.ActiveSelf()) << "no interstitial has loaded, so no cover";
    w.t.Frames(4);
    EXPECT_EQ(w.ScenePath(), "Scenes/Common/MainMenu");
}

TEST(CommonMainMenuManager, ChoosingAGameSelectsItWithItsListsAndMusic) {
    MenuWorld w;
    auto& select = w.Make("GameSelect").AddComponent<Common::MainMenuManager>();
    w.t.Frames(1);
    EXPECT_TRUE(w.ads->isBannerShown);

    w.state->SetSelectedGameToPlay(Game::Tavrel);
    // The pointer follows the selected game, so Tavrel must be selected before this push.
    w.state->unlockedPatientIndexes->push_back(3);  // a Tavrel unlock
    select.PlayQuenbyGame();
    EXPECT_EQ(w.state->SelectedGameToPlay(), Game::Quenby);
    EXPECT_TRUE(w.state->unlockedPatientIndexes->empty());
    EXPECT_EQ(w.music->clip, w.audio->quenby);
    w.t.Frames(1);
    EXPECT_EQ(w.ScenePath(), "Scenes/Quenby/MainMenu");
    EXPECT_EQ(w.Events({"loop:Music"}), std::vector<std::string>{"loop:MusicQuenby"});
    w.t.Seconds(1.5);
    // Halfway through the fade; the tolerance equals 0.15 s of it.
    EXPECT_NEAR(w.music->volume, 0.5f, 0.05f) << "fading in over 3 s";

    // Tavrel: its splash, its lists and music clip; the splash starts the music.
    auto& again = w.Make("GameSelect").AddComponent<Common::MainMenuManager>();
    w.t.Frames(1);
    again.PlayTavrelGame();
    EXPECT_EQ(w.state->SelectedGameToPlay(), Game::Tavrel);
    EXPECT_EQ(*w.state->unlockedPatientIndexes, std::vector<int>{3});
    EXPECT_EQ(w.music->clip, w.audio->tavrel);
    w.t.Frames(1);
    EXPECT_EQ(w.ScenePath(), "Scenes/Tavrel/SplashScreen");
    // The Quenby loop was read above and does not come back, so empty means nothing has started
    // since.
    EXPECT_TRUE(w.Events({"loop:Music"}).empty());
}

TEST(SplashScreenManager, ShowsForThreeSecondsThenTheTavrelMenuWithItsMusicFadingIn) {
    MenuWorld w;
    w.state->SetSelectedGameToPlay(Game::Tavrel);
    // Does the game select's part here, setting the Tavrel clip before the splash starts it.
    w.audio->UpdateBackgroundMusic();
    w.Make("Splash").AddComponent<Tavrel::SplashScreenManager>();
    std::string start = w.ScenePath();
    w.t.Seconds(3 - 2 * Testing::kFrame);
    EXPECT_EQ(w.ScenePath(), start);
    EXPECT_TRUE(w.Events({"loop:Music"}).empty());
    w.t.Frames(4);
    EXPECT_EQ(w.ScenePath(), "Scenes/Tavrel/MainMenu");
    EXPECT_EQ(w.Events({"loop:Music"}), std::vector<std::string>{"loop:MusicTavrel"});
    // Just longer than the 3 s fade, so the volume has reached its end value.
    w.t.Seconds(3.1);
    EXPECT_FLOAT_EQ(w.music->volume, 1);
}

}  // namespace
