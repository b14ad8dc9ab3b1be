/*
 * Checks that the state, audio and ads services exist once across scene loads, and that the first
 * of each is the one that stays. The same builder is registered under two scene paths, so loading
 * the second scene creates a duplicate of each service. The Instance handles are compared before
 * and after the load, together with values set on the first services.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "platform/core/Audio.h"
#include "state/GameManager.h"

using Common::Ads::AdsManager;
using Quenby::GameManager;

namespace {

// Every scene carries the three services, as the shared template gives them.
bool BuildWithServices(Platform::Scene& scene) {
    scene.CreateObject("GameManager").AddComponent<GameManager>();
    auto& audio = scene.CreateObject("AudioManager");
    audio.AddComponent<AudioManager>();
    // The channels are children of the audio object, so removing a duplicate audio service must
    // take its two channels along.
    scene.CreateObject("Music", &audio).AddComponent<Platform::PlaybackChannel>();
    scene.CreateObject("Effects", &audio).AddComponent<Platform::PlaybackChannel>();
    scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    return true;
}

TEST(LongLivedServices, TheFirstOfEachSurvivesSceneLoadsWithItsStateAndLaterCopiesGo) {
    Platform::World world;
    world.Scenes().Add("Scenes/Intro", BuildWithServices);
    world.Scenes().Add("Scenes/Common/MainMenu", BuildWithServices);
    ASSERT_TRUE(world.LoadSceneNow("Scenes/Intro"));
    world.Step(Testing::kFrame);

    GameManager* state = GameManager::Instance.Get();
    AudioManager* audio = AudioManager::Instance.Get();
    AdsManager* ads = AdsManager::Instance.Get();
    ASSERT_TRUE(state && audio && ads);
    // These values are read again after the load, to show that the survivors kept their state.
    state->SetSelectedGameToPlay(Common::Game::Tavrel);
    state->selectedPatientIndex = 4;
    ads->ShowBanner();

    ASSERT_TRUE(world.LoadScene("Scenes/Common/MainMenu"));
    // Two frames pass before the counts, enough for the requested load and the removal of the
    // copies.
    world.Step(Testing::kFrame);
    world.Step(Testing::kFrame);

    EXPECT_EQ(GameManager::Instance.Get(), state);
    EXPECT_EQ(AudioManager::Instance.Get(), audio);
    EXPECT_EQ(AdsManager::Instance.Get(), ads);
    EXPECT_EQ(world.FindAll<GameManager>(true).size(), 1u);
    EXPECT_EQ(world.FindAll<AudioManager>(true).size(), 1u);
    EXPECT_EQ(world.FindAll<AdsManager>(true).size(), 1u);
    // The copies took their objects with them, channels included.
    EXPECT_EQ(world.FindAll<Platform::PlaybackChannel>(true).size(), 2u);
    EXPECT_EQ(state->SelectedGameToPlay(), Common::Game::Tavrel);
    EXPECT_EQ(state->selectedPatientIndex, 4);
    EXPECT_TRUE(ads->isBannerShown);
}

// Instance outlives the world of the inner scope, so it must read as empty afterwards and not keep
// pointing at the destroyed service.
TEST(LongLivedServices, InstanceReadsAsNoneOnceTheServiceIsGone) {
    {
        Testing::TestWorld t;
        t.Make("GameManager").AddComponent<GameManager>();
        t.Frames(1);
        EXPECT_TRUE(GameManager::Instance);
    }
    EXPECT_FALSE(GameManager::Instance);
}

}  // namespace
