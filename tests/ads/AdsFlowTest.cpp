// The advert manager on the simulated network, in a world of stand-in scenes: the intro, the game
// select, a patient selection and a stage with a plaster picker, each as small as the manager
// needs. Every outcome is read from the trace, as a scripted run would read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "ads/BannerCanvasScaler.h"
#include "platform/adverts/SimulatedAdNetwork.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Trace.h"
#include "platform/core/Ui.h"
#include "stage/IntroScene.h"
#include "stage/PatientSelection.h"
#include "stage/PlasterPicker.h"
#include "stage/TreatmentStage.h"
#include "state/GameManager.h"

using Common::Ads::AdsManager;
using Enums::RewardType;
using Platform::AdFill;

namespace {

// The intro: 5 s, then the start interstitial; its black cover starts hidden.
class IntroStandIn : public Platform::Component, public Common::MainStage::IntroScene {
    CLINIC_COMPONENT(IntroStandIn)
public:
    Platform::Ref<Platform::SceneObject> cover;
    Platform::SceneObject* InterstitialBlackBackground() const override { return cover.Get(); }

protected:
    void OnCreated() override { GetWorld().SetSceneController(*this); }
    void BeforeFirstFrame() override { StartRoutine(Wait()); }

private:
    Platform::Routine Wait() {
        co_await Platform::WaitSeconds{5};
        AdsManager::Instance->ShowStartInterstitialAdMob();
    }
};

// The game select: asks for the banner before its first frame.
class MenuStandIn : public Platform::Component {
    CLINIC_COMPONENT(MenuStandIn)
protected:
    void BeforeFirstFrame() override { AdsManager::Instance->ShowBanner(); }
};

// A patient selection or a stage: one notice, the popups it was asked to open, and the patients
// of its carousel.
class HostStandIn : public Platform::Component, public Common::MainStage::PatientSelection {
    CLINIC_COMPONENT(HostStandIn)
public:
    Platform::Ref<Platform::PanelGroup> notice;
    std::vector<Platform::Ref<Platform::SceneObject>> patients;
    int opened = 0;
    void OpenPopup(Platform::PanelGroup* popup) override { opened += popup == notice.Get(); }
    void ClosePopup(Platform::PanelGroup*) override {}
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return nullptr; }
    Platform::PanelGroup* VideoNotAvailablePopup() const override { return notice.Get(); }
    int PatientCount() const override { return static_cast<int>(patients.size()); }
    // A Quenby patient's lock is beside it, a Tavrel patient's under it, as in the scenes.
    Platform::SceneObject* LockImageOf(int index) const override {
        if (index < 0 || index >= PatientCount() || !patients[static_cast<size_t>(index)])
            return nullptr;
        Platform::SceneObject* patient = patients[static_cast<size_t>(index)].Get();
        Platform::SceneObject* holder =
            Quenby::GameManager::Instance->SelectedGameToPlay() == Common::Game::Tavrel
                ? patient
                : patient->Parent();
        return holder ? holder->FindChild("LockImage") : nullptr;
    }

protected:
    void OnCreated() override { GetWorld().SetSceneController(*this); }
};

class PickerStandIn : public Platform::Component, public Common::MainStage::PlasterPicker {
    CLINIC_COMPONENT(PickerStandIn)
public:
    int unlocks = 0;
    void UnlockPickedPlaster() override { ++unlocks; }
};

void AddServices(Platform::Scene& scene) {
    scene.CreateObject("GameManager").AddComponent<Quenby::GameManager>();
    auto& ads = scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    ads.startInterstitialId = "start";
    ads.bannerAdMobId = "banner";
    ads.interstitalAdMobId = "level";
    ads.rewardedAdId = "video";
}

struct AdsFlow {
    Platform::World world;
    std::ostringstream traceText;
    Platform::Trace trace{&traceText};
    Platform::LogCapture log;
    std::unique_ptr<Platform::SimulatedAdNetwork> network;

    AdsFlow() {
        world.SetTrace(&trace);
        world.GetScreen() = {1920, 1080, 160};
        auto& scenes = world.Scenes();
        scenes.Add("Scenes/Common/Intro", [](Platform::Scene& scene) {
            AddServices(scene);
            auto& intro = scene.CreateObject("Intro").AddComponent<IntroStandIn>();
            intro.cover = &scene.CreateObject("Cover");
            intro.cover->SetActive(false);
            return true;
        });
        scenes.Add("Scenes/Common/MainMenu", [](Platform::Scene& scene) {
            AddServices(scene);
            scene.CreateObject("Menu").AddComponent<MenuStandIn>();
            auto& canvas = scene.CreateObject("Canvas");
            canvas.AddRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
            canvas.AddComponent<Common::Ads::BannerCanvasScaler>();
            return true;
        });
        scenes.Add("Scenes/Quenby/PatientSelect", [](Platform::Scene& scene) {
            AddServices(scene);
            auto& host = scene.CreateObject("Selection").AddComponent<HostStandIn>();
            host.notice = &scene.CreateObject("NoVideo").AddComponent<Platform::PanelGroup>();
            for (int i = 0; i < 5; ++i) {
                // Quenby's lock is beside the patient, Tavrel's on it.
                auto& slot = scene.CreateObject("Slot" + std::to_string(i));
                scene.CreateObject("LockImage", &slot);
                auto& patient = scene.CreateObject("Patient", &slot);
                scene.CreateObject("LockImage", &patient);
                host.patients.emplace_back(&patient);
            }
            return true;
        });
        scenes.Add("Scenes/Tavrel/MainStage", [](Platform::Scene& scene) {
            AddServices(scene);
            auto& host = scene.CreateObject("Stage").AddComponent<HostStandIn>();
            host.notice = &scene.CreateObject("NoVideo").AddComponent<Platform::PanelGroup>();
            scene.CreateObject("Picker").AddComponent<PickerStandIn>();
            return true;
        });
    }
    ~AdsFlow() {
        if (network)
            network->Disconnect();
    }

    void Start(AdFill fill, const char* scene = "Scenes/Common/Intro",
               Platform::SimulatedAdSettings settings = {}) {
        settings.fill = fill;
        network = std::make_unique<Platform::SimulatedAdNetwork>(settings);
        network->Connect(world);
        ASSERT_TRUE(world.LoadSceneNow(scene));
    }
    void Play(double seconds) { world.Run(seconds, Testing::kFrame); }
    AdsManager& Ads() { return *AdsManager::Instance; }
    Quenby::GameManager& State() { return *Quenby::GameManager::Instance; }
    HostStandIn& Host() { return *world.FindFirst<HostStandIn>(); }

    // The trace's lines that contain every one of the texts.
    std::vector<std::string> Lines(std::initializer_list<std::string> texts) const {
        std::vector<std::string> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);) {
            bool all = true;
            for (const std::string& t : texts)
                all = all && line.find(t) != std::string::npos;
            if (all)
                out.push_back(line);
        }
        return out;
    }
    size_t Count(std::initializer_list<std::string> texts) const { return Lines(texts).size(); }
    static std::string Ad(const char* kind, const char* op) {
        return std::string("\"ev\":\"ad\",\"kind\":\"") + kind + "\",\"op\":\"" + op + "\"";
    }
    // The game time of a trace line.
    static double TimeOf(const std::string& line) { return std::stod(line.substr(5)); }
    // Opens the game select's patient selection (as the menus would) with a game chosen.
    void ToSelection(Common::Game game) {
        world.LoadScene("Scenes/Quenby/PatientSelect");
        Play(0.1);
        State().SetSelectedGameToPlay(game);
        State().selectedPatientIndex = 3;
    }
};

struct AdsFlowTest : ::testing::Test, AdsFlow {};
struct AdsWithoutFillTest : ::testing::TestWithParam<AdFill>, AdsFlow {};

TEST_F(AdsFlowTest, WithFillTheStartInterstitialCoversTheEndOfTheIntroThenTheBannerShows) {
    Start(AdFill::Fill);
    Play(5.2);
    // The audience is set before the very first request.
    std::vector<std::string> ads = Lines({"\"ev\":\"ad\""});
    ASSERT_GE(ads.size(), 2u);
    EXPECT_NE(ads[0].find("\"kind\":\"config\""), std::string::npos);
    EXPECT_NE(ads[0].find("\"childDirected\":true,\"underAgeOfConsent\":true,"
                          "\"maxContentRating\":\"G\",\"personalised\":false"),
              std::string::npos);
    EXPECT_NE(ads[1].find(Ad("interstitial", "load")), std::string::npos);
    ASSERT_TRUE(network->Audience().has_value());
    EXPECT_TRUE(network->Audience()->childDirected);

    // At 5 s the start interstitial opens over the intro's black cover; the game select waits.
    ASSERT_EQ(Count({Ad("interstitial", "opened")}), 1u);
    EXPECT_NEAR(TimeOf(Lines({Ad("interstitial", "show")})[0]), 5.0, 0.02);
    EXPECT_TRUE(world.Find("Cover")->ActiveSelf());
    EXPECT_TRUE(network->Current().fullScreen);
    EXPECT_FLOAT_EQ(world.Audio().Duck(), Platform::AdvertSystem::kDuckedVolume);
    Play(3);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/Intro");

    Play(1.5);
    ASSERT_EQ(Count({Ad("interstitial", "closed")}), 1u);
    auto menu = Lines({"\"ev\":\"scene\"", "MainMenu"});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_GT(TimeOf(menu[0]), TimeOf(Lines({Ad("interstitial", "closed")})[0]));
    EXPECT_FLOAT_EQ(world.Audio().Duck(), 1.0f);

    // The banner loaded during the intro (hidden there) and shows from the game select on; the
    // menu's canvas made room for it: 90 units of a 160-dpi 1080-pixel screen are 117 canvas
    // units (1400 * 90 / 1080 = 116.67).
    EXPECT_TRUE(Ads().isBannerShown);
    EXPECT_TRUE(network->Current().banner);
    EXPECT_FLOAT_EQ(Ads().adaptiveBannerHeightInPixels, 90);
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, -117);
    EXPECT_EQ(Count({Ad("banner", "show")}), 1u);
}

TEST_P(AdsWithoutFillTest, TheGameSelectFollowsTheIntroAndAWatchRequestGetsOneNotice) {
    AdFill fill = GetParam();
    Start(fill);
    Play(5.1);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");
    EXPECT_NEAR(TimeOf(Lines({"\"ev\":\"scene\"", "MainMenu"}).at(0)), 5.0, 0.04);
    EXPECT_EQ(Count({Ad("interstitial", "show")}), 0u);
    // The banner failed: no room is made for it.
    EXPECT_FALSE(Ads().isBannerShown);
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, 0);

    ToSelection(Common::Game::Quenby);
    Ads().ShowVideoReward(RewardType::CharacterUnlock);
    Play(20);
    EXPECT_EQ(Host().opened, 1);
    // Loads: the start interstitial, the video, the banner, the level interstitial after the
    // intro, and the one new video of the watch request. Nothing else retries.
    EXPECT_EQ(Count({Ad("interstitial", "load")}), 2u);
    EXPECT_EQ(Count({Ad("rewarded", "load")}), 2u);
    EXPECT_EQ(Count({Ad("banner", "load")}), 1u);
    EXPECT_EQ(Count({"\"ev\":\"prefs\""}), 0u);
    const char* message = fill == AdFill::NoFill
                              ? Platform::SimulatedAdNetwork::kNoFillMessage
                              : Platform::SimulatedAdNetwork::kNetworkErrorMessage;
    EXPECT_EQ(Count({Ad("rewarded", "failed"), message}), 2u);
}

INSTANTIATE_TEST_SUITE_P(NoFillAndFail, AdsWithoutFillTest,
                         ::testing::Values(AdFill::NoFill, AdFill::Fail));

TEST_F(AdsFlowTest, WithSlowLoadsTheStartInterstitialIsNeverShownEvenOnceLoaded) {
    Start(AdFill::Slow);
    Play(5.1);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");
    Play(10);
    EXPECT_EQ(Count({Ad("interstitial", "loaded")}), 2u);  // the start one and the level one
    EXPECT_EQ(Count({Ad("interstitial", "show")}), 0u);
}

TEST_F(AdsFlowTest, AVideoWatchedToTheEndUnlocksItsPatient) {
    // Quenby's lock picture sits beside the patient, Tavrel's on it.
    struct Case {
        Common::Game game;
        const char* key;
        const char* lock;
        const char* other;
    };
    for (const Case& c : {Case{Common::Game::Quenby, "QuenbyUnlockedCharacterIndexes",
                               "Slot3/LockImage", "Slot3/Patient/LockImage"},
                          Case{Common::Game::Tavrel, "TavrelUnlockedCharacterIndexes",
                               "Slot3/Patient/LockImage", "Slot3/LockImage"}}) {
        SCOPED_TRACE(c.key);
        if (!network) {
            Start(AdFill::Fill);
            Play(10);
        }
        traceText.str("");
        ToSelection(c.game);
        Play(1);
        Ads().ShowVideoReward(RewardType::CharacterUnlock);
        Play(5.1);
        auto reward = Lines({Ad("rewarded", "reward")});
        ASSERT_EQ(reward.size(), 1u);
        EXPECT_TRUE(world.Find(c.lock)->ActiveSelf());  // not before 0.2 s
        Play(0.25);
        auto prefs = Lines({"\"ev\":\"prefs\"", c.key});
        ASSERT_EQ(prefs.size(), 1u);
        EXPECT_NE(prefs[0].find("\"value\":\"AQMAAAA=\""), std::string::npos);
        EXPECT_NEAR(TimeOf(prefs[0]) - TimeOf(reward[0]), 0.2, 0.02);
        EXPECT_FALSE(world.Find(c.lock)->ActiveSelf());
        EXPECT_TRUE(world.Find(c.other)->ActiveSelf());
        // A new video once this one has closed.
        Play(1);
        EXPECT_EQ(Count({Ad("rewarded", "closed")}), 1u);
        EXPECT_EQ(Count({Ad("rewarded", "load")}), 1u);
        EXPECT_EQ(Host().opened, 0);
    }
}

TEST_F(AdsFlowTest, AVideoClosedEarlyUnlocksNothingAndAPatientOutsideTheListIsAWarning) {
    Start(AdFill::Fill);
    Play(10);
    ToSelection(Common::Game::Quenby);
    Ads().ShowVideoReward(RewardType::CharacterUnlock);
    Play(2);
    // The close control in the corner ends the video; the game never saw the tap.
    auto close = Platform::SimulatedAdNetwork::CloseControl({1920, 1080}).Center();
    world.GetInput().QueuePointerDown(close);
    world.GetInput().QueuePointerUp(close);
    Play(5);
    EXPECT_EQ(Count({Ad("rewarded", "closed")}), 1u);
    EXPECT_EQ(Count({Ad("rewarded", "reward")}), 0u);
    EXPECT_EQ(Count({"\"ev\":\"prefs\""}), 0u);
    EXPECT_TRUE(world.Find("Slot3/LockImage")->ActiveSelf());
    EXPECT_FALSE(network->Current().fullScreen);

    // Watched to the end, for a patient the selection does not have.
    State().selectedPatientIndex = 9;
    Ads().ShowVideoReward(RewardType::CharacterUnlock);
    Play(7);
    EXPECT_EQ(Count({Ad("rewarded", "reward")}), 1u);
    EXPECT_EQ(log.Count("AdsManager: patient 9 is not in the patient selection's list of 5"), 1u);
    EXPECT_EQ(Count({"\"ev\":\"prefs\""}), 0u);
}

TEST_F(AdsFlowTest, APlasterRewardGoesToThePickerOnce) {
    // The reward comes once however often the network repeats it.
    Platform::SimulatedAdSettings settings;
    settings.repeatReward = true;
    Start(AdFill::Fill, "Scenes/Common/Intro", settings);
    Play(10);
    world.LoadScene("Scenes/Tavrel/MainStage");
    Play(1);
    Ads().ShowVideoReward(RewardType::Plaster);
    Play(7);
    EXPECT_EQ(Count({Ad("rewarded", "reward")}), 2u);
    EXPECT_EQ(world.FindFirst<PickerStandIn>()->unlocks, 1);
    EXPECT_EQ(Host().opened, 0);
}

TEST_F(AdsFlowTest, AFullScreenAdvertThatCannotShowNeverLeavesTheGameStuck) {
    Platform::SimulatedAdSettings settings;
    settings.failShows = true;
    Start(AdFill::Fill, "Scenes/Common/Intro", settings);
    Play(5.1);
    // The start interstitial: on to the game select.
    EXPECT_EQ(Count({Ad("interstitial", "showfailed")}), 1u);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");
    // A video: the notice, and a new video.
    world.LoadScene("Scenes/Tavrel/MainStage");
    Play(1);
    Ads().ShowVideoReward(RewardType::Plaster);
    Play(1);
    EXPECT_EQ(Count({Ad("rewarded", "showfailed")}), 1u);
    EXPECT_EQ(Host().opened, 1);
    EXPECT_EQ(Count({Ad("rewarded", "load")}), 2u);
    // A level interstitial: loaded again for next time.
    Ads().ShowInterstitial();
    Play(1);
    EXPECT_EQ(Count({Ad("interstitial", "showfailed")}), 2u);
    EXPECT_EQ(Count({Ad("interstitial", "load")}), 3u);
    EXPECT_FLOAT_EQ(world.Audio().Duck(), 1.0f);
}

TEST_F(AdsFlowTest, OneLevelInterstitialPerRun) {
    Start(AdFill::Fill);
    Play(15);
    for (int leave = 0; leave < 3; ++leave) {
        Ads().ShowInterstitial();
        Play(6);
    }
    EXPECT_EQ(Count({Ad("interstitial", "opened")}), 2u);  // the start one and one level one
    EXPECT_EQ(Count({"\"text\":\"ShowInterstial\""}), 3u);
}

TEST_F(AdsFlowTest, ATappedBannerIsReplacedAndRoomIsMadeOnlyWhileOneIsThere) {
    Start(AdFill::Fill);
    Play(10);
    ASSERT_TRUE(network->Current().banner);
    // The tap goes to the banner, not the game; its page waits behind the parental gate.
    Platform::Vec2 banner{960, 1080 - 10};
    world.GetInput().QueuePointerDown(banner);
    world.GetInput().QueuePointerUp(banner);
    Play(0.1);
    EXPECT_EQ(Count({"\"ev\":\"url\"", "https://"}), 1u);
    EXPECT_EQ(Count({Ad("banner", "opened")}), 1u);
    EXPECT_TRUE(Ads().isBannerShown);
    Play(1);
    EXPECT_EQ(Count({Ad("banner", "closed")}), 1u);
    EXPECT_FALSE(Ads().isBannerShown);
    Play(1);
    EXPECT_EQ(Count({Ad("banner", "loaded")}), 2u);
    EXPECT_TRUE(Ads().isBannerShown);
    EXPECT_TRUE(network->Current().banner);
    // The next scene makes room for the new banner.
    world.LoadScene("Scenes/Common/MainMenu");
    Play(0.1);
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, -117);
}

TEST_F(AdsFlowTest, TwoQuickTapsOnTheBannerDoNotLoseItForTheRestOfTheRun) {
    Start(AdFill::Fill);
    Play(10);
    ASSERT_TRUE(network->Current().banner);
    // Tap it, (tap beside the gate,) tap it again well within the second its advert is open.
    Platform::Vec2 banner{960, 1080 - 10};
    for (int tap = 0; tap < 2; ++tap) {
        world.GetInput().QueuePointerDown(banner);
        Play(0.05);
        world.GetInput().QueuePointerUp(banner);
        Play(0.3);
    }
    // A tap on the opening advert itself, as the real network would raise it.
    network->PressBanner();
    Play(10);
    EXPECT_EQ(Count({Ad("banner", "loaded")}), 2u) << "the fresh banner loaded";
    EXPECT_TRUE(Ads().isBannerShown);
    world.LoadScene("Scenes/Common/MainMenu");
    Play(0.1);
    EXPECT_TRUE(network->Current().banner) << "and shows in every scene after";
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, -117);
}

TEST_F(AdsFlowTest, TheRoomForTheBannerFollowsEveryResizeOfTheWindow) {
    Start(AdFill::Fill);
    Play(10);
    ASSERT_TRUE(network->Current().banner);
    ASSERT_FLOAT_EQ(Ads().adaptiveBannerHeightInPixels, 90);
    struct Case {
        int width, height;
        float room;  // canvas units: 90 pixels of the height, of 1400 (262.5 to even)
    } cases[] = {{960, 540, -233}, {640, 480, -262}, {2560, 1440, -88}, {1920, 1080, -117}};
    for (const Case& c : cases) {
        world.GetScreen().width = c.width;
        world.GetScreen().height = c.height;
        Play(0.05);
        EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, c.room) << c.width << "x" << c.height;
    }
}

TEST_F(AdsFlowTest, AReplacementBannerLoadedInASceneWithoutRoomWaitsForTheNextScene) {
    world.Scenes().Add("Scenes/Quenby/MainMenu", [](Platform::Scene& scene) {
        AddServices(scene);
        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
        canvas.AddComponent<Common::Ads::BannerCanvasScaler>();
        return true;
    });
    Start(AdFill::Fill);
    Play(10);
    Platform::Vec2 banner{960, 1080 - 10};
    world.GetInput().QueuePointerDown(banner);
    world.GetInput().QueuePointerUp(banner);
    Play(1.1);
    ASSERT_EQ(Count({Ad("banner", "closed")}), 1u);
    // Opened between the close and the replacement's load: no room, and no banner over it.
    world.LoadScene("Scenes/Quenby/MainMenu");
    Play(1);
    ASSERT_EQ(Count({Ad("banner", "loaded")}), 2u);
    EXPECT_TRUE(Ads().isBannerShown);
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, 0);
    EXPECT_FALSE(network->Current().banner);
    // The next scene makes room, and the banner shows in it.
    world.LoadScene("Scenes/Quenby/MainMenu");
    Play(0.1);
    EXPECT_FLOAT_EQ(world.Find("Canvas")->OffsetMax().y, -117);
    EXPECT_TRUE(network->Current().banner);
}

TEST_F(AdsFlowTest, TheSameSeedGivesTheSameAdverts) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        Platform::World other;
        std::ostringstream text;
        Platform::Trace otherTrace(&text);
        other.SetTrace(&otherTrace);
        Platform::SimulatedAdSettings settings;
        settings.seed = 7;
        Platform::SimulatedAdNetwork net(settings);
        net.Connect(other);
        other.NewEmptyScene();
        AddServices(other.ActiveScene());
        other.Run(8);
        net.Disconnect();
        if (run == 0)
            first = text.str();
        else
            EXPECT_EQ(text.str(), first);
    }
    EXPECT_NE(first.find("\"op\":\"loaded\""), std::string::npos);
}

// The banner space's arithmetic, in single precision with halves to even.
// The fault matrix: every behaviour of the network against every place the game asks for an
// advert. Whatever the network does, the game reaches the next scene or the no-video notice, and
// nothing is unlocked without a reward. The child closes a full-screen advert after 3 s, a video
// once it has earned its reward.
struct AdsFaultMatrixTest : ::testing::TestWithParam<AdFill>, AdsFlow {
    void PlayClosingAfter(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            Play(0.1);
            const auto shown = network->Current();
            if (shown.fullScreen && shown.shownFor > 3 &&
                (shown.kind != Platform::AdKind::Rewarded || shown.rewardReached ||
                 shown.shownFor > shown.length + 1))
                network->PressClose();
        }
    }
    std::vector<int> Unlocked(Common::Game game) {
        State().SetSelectedGameToPlay(game);
        return *State().unlockedPatientIndexes;
    }
};

TEST_P(AdsFaultMatrixTest, EveryEntryPointGoesOnAndNothingIsUnlockedWithoutAReward) {
    Start(GetParam());
    // The intro: on to the game select.
    PlayClosingAfter(20);
    ASSERT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");
    EXPECT_FALSE(network->Current().fullScreen);

    // A banner tap (where there is a banner): the game select stays and goes on.
    if (network->Current().banner)
        network->PressBanner();
    PlayClosingAfter(2);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");

    // A patient unlock watched to its end, then one closed early.
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "video closed early" : "video watched");
        ToSelection(Common::Game::Quenby);
        State().selectedPatientIndex = closeEarly ? 4 : 3;
        const size_t rewardsBefore = Count({Ad("rewarded", "reward")});
        const size_t shownBefore = Count({Ad("rewarded", "opened")});
        Ads().ShowVideoReward(RewardType::CharacterUnlock);
        if (closeEarly) {
            Play(1);
            if (network->Current().fullScreen)
                network->PressClose();
        }
        PlayClosingAfter(15);
        const bool rewarded = Count({Ad("rewarded", "reward")}) > rewardsBefore;
        const bool shown = Count({Ad("rewarded", "opened")}) > shownBefore;
        const std::vector<int> unlocked = Unlocked(Common::Game::Quenby);
        const bool has = std::find(unlocked.begin(), unlocked.end(),
                                   State().selectedPatientIndex) != unlocked.end();
        EXPECT_EQ(has, rewarded) << "unlocked exactly when rewarded";
        EXPECT_FALSE(closeEarly && rewarded) << "a video closed early earns nothing";
        if (!closeEarly && GetParam() == AdFill::Fill) {
            EXPECT_TRUE(rewarded) << "with fill a watched video earns";
        }
        EXPECT_TRUE(!rewarded || GetParam() == AdFill::Fill || GetParam() == AdFill::Slow);
        EXPECT_EQ(Host().opened, shown ? 0 : 1) << "no video: the notice";
        EXPECT_FALSE(network->Current().fullScreen);
        EXPECT_FLOAT_EQ(world.Audio().Duck(), 1.0f);
    }

    // A plaster unlock on a stage.
    world.LoadScene("Scenes/Tavrel/MainStage");
    Play(1);
    const size_t rewardsBefore = Count({Ad("rewarded", "reward")});
    Ads().ShowVideoReward(RewardType::Plaster);
    PlayClosingAfter(15);
    const bool rewarded = Count({Ad("rewarded", "reward")}) > rewardsBefore;
    EXPECT_TRUE(!rewarded || GetParam() == AdFill::Fill || GetParam() == AdFill::Slow);
    EXPECT_EQ(world.FindFirst<PickerStandIn>()->unlocks, rewarded ? 1 : 0);
    EXPECT_EQ(Host().opened, rewarded ? 0 : 1);

    // Leaving a stage: the level interstitial, shown or not, lets the game go on.
    Ads().ShowInterstitial();
    PlayClosingAfter(10);
    EXPECT_FALSE(network->Current().fullScreen);
    EXPECT_FLOAT_EQ(world.Audio().Duck(), 1.0f);
    for (const Platform::LogLine& line : log.Lines())
        EXPECT_NE(line.level, Platform::LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(EveryNetworkBehaviour, AdsFaultMatrixTest,
                         ::testing::Values(AdFill::Fill, AdFill::NoFill, AdFill::Fail,
                                           AdFill::Slow));

TEST(BannerCanvasScalerTest, GoldenHeights) {
    using Common::Ads::BannerCanvasScaler;
    EXPECT_EQ(BannerCanvasScaler::BannerHeightInUnits(2400, 150), 88);  // 87.5
    EXPECT_EQ(BannerCanvasScaler::BannerHeightInUnits(1920, 90), 66);   // 65.625
    EXPECT_EQ(BannerCanvasScaler::BannerHeightInUnits(2800, 50), 25);   // 25
    EXPECT_EQ(BannerCanvasScaler::BannerHeightInUnits(0, 150), 0);      // no screen: no room
    EXPECT_FLOAT_EQ(BannerCanvasScaler::AdHeightFor(2400, 480), 270);
    EXPECT_FLOAT_EQ(BannerCanvasScaler::AdHeightFor(600, 160), 50);
    EXPECT_FLOAT_EQ(BannerCanvasScaler::AdHeightFor(400, 160), 32);
}

TEST(BannerCanvasScalerTest, WithoutABannerTheRectangleIsLeftAsItIs) {
    Testing::TestWorld t;
    t.Make("AdsManager").AddComponent<AdsManager>();
    auto& canvas = t.Make("Canvas");
    canvas.AddRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-10, -20}};
    canvas.AddComponent<Common::Ads::BannerCanvasScaler>();
    t.Frames(2);
    EXPECT_FLOAT_EQ(canvas.OffsetMax().y, -10);
    EXPECT_FLOAT_EQ(canvas.OffsetMax().x, -5);
}

}  // namespace
