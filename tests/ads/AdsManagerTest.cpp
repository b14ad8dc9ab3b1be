/*
 * Runs the advert manager in a world to which no advert network is connected, so each request
 * takes the path for an advert that isn't there. A test enters a small scene holding the manager,
 * the game state and two popup hosts, then calls the manager directly. Results are read from the
 * active scene path, the captured log, the saved preferences and the popups each host recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "stage/TreatmentStage.h"
#include "state/GameManager.h"

using Common::Ads::AdsManager;
using Enums::RewardType;

namespace {

// A stand-in for the scene's controller (a treatment stage, a patient selection): it makes itself
// known to the world, unless told not to, and records the popups it is asked to open.
class NoticeHost : public Platform::Component, public Common::MainStage::PopupHost {
    CLINIC_COMPONENT(NoticeHost)
public:
    Platform::Ref<Platform::PanelGroup> notice;
    bool registers = true;
    // Keeps repeats and their order, so two requests for the same notice give two entries.
    std::vector<Platform::PanelGroup*> opened;
    void OpenPopup(Platform::PanelGroup* popup) override { opened.push_back(popup); }
    void ClosePopup(Platform::PanelGroup*) override {}
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return nullptr; }
    Platform::PanelGroup* VideoNotAvailablePopup() const override { return notice.Get(); }

protected:
    void OnCreated() override {
        if (registers)
            GetWorld().SetSceneController(*this);
    }
};

// GoogleTest builds a new fixture for each test, so the world and the captured log start afresh
// every time.
struct AdsManagerTest : ::testing::Test {
    Platform::World world;
    Platform::LogCapture log;

    // A scene with the two services and a controller with its notice, beside another that is
    // not the scene's controller (the service must pick the scene's own).
    void Enter(const std::string& path) {
        world.Scenes().Add(path, [](Platform::Scene& scene) {
            scene.CreateObject("GameManager").AddComponent<Quenby::GameManager>();
            scene.CreateObject("AdsManager").AddComponent<AdsManager>();
            // Both hosts get a child called "NoVideo", so a test has to look it up by path, as in
            // "Controller/NoVideo", to know whose notice it holds.
            for (const char* name : {"Other", "Controller"}) {
                auto& host = scene.CreateObject(name).AddComponent<NoticeHost>();
                host.registers = std::string_view(name) == "Controller";
                host.notice = &scene.CreateObject("NoVideo", &host.Object())
                                   .AddComponent<Platform::PanelGroup>();
            }
            return true;
        });
        // A failed ASSERT leaves only this helper; the calling test carries on after Enter.
        ASSERT_TRUE(world.LoadSceneNow(path));
        world.Step(Testing::kFrame);
    }
    AdsManager& Ads() { return *AdsManager::Instance; }
    // Looks the host up in the current world, so call it while that host's scene is still loaded.
    std::vector<Platform::PanelGroup*> Opened(const char* host) {
        return world.Find(host)->GetComponent<NoticeHost>()->opened;
    }
};

TEST_F(AdsManagerTest, WithoutAStartInterstitialTheGameSelectLoadsAtOnce) {
    // The target needs only a registered path, since the test looks at nothing inside it.
    world.Scenes().Add("Scenes/Common/MainMenu", [](Platform::Scene&) { return true; });
    Enter("Scenes/Common/Intro");
    Ads().ShowStartInterstitialAdMob();
    world.Step(Testing::kFrame);
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Common/MainMenu");
}

TEST_F(AdsManagerTest, ShowBannerMarksTheBannerAsShown) {
    Enter("Scenes/Common/MainMenu");
    EXPECT_FALSE(Ads().isBannerShown);
    Ads().ShowBanner();
    EXPECT_TRUE(Ads().isBannerShown);
}

TEST_F(AdsManagerTest, EveryFifthLevelFinishAsksForTheInterstitialWhichShowsNothing) {
    Enter("Scenes/Quenby/MainStage");
    std::vector<std::string> lines;
    // Calls one to four log their count, the fifth asks for the advert and restarts the count, and
    // the sixth therefore logs 1 again.
    for (int i = 0; i < 6; ++i)
        Ads().ShowInterstitailOnLevelFinished();
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
    // The whole log is compared, so an extra line from anywhere else also fails the test.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DONT ShowInterstial : clickCount : 1",
                         "DONT ShowInterstial : clickCount : 2",
                         "DONT ShowInterstial : clickCount : 3",
                         "DONT ShowInterstial : clickCount : 4",
                         "ShowInterstial",
                         "DONT ShowInterstial : clickCount : 1",
                     }));

    // The stage's own scene change goes on untouched.
    log.Clear();
    // The count stands at 1 here, yet a direct call asks at once: it doesn't wait for a fifth
    // finish.
    Ads().ShowInterstitial();
    world.Step(Testing::kFrame);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "ShowInterstial");
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Quenby/MainStage");
}

TEST_F(AdsManagerTest, AVideoThatIsNotReadyOpensTheScenesOwnNoticeAndUnlocksNothing) {
    for (const char* scene : {"Scenes/Quenby/PatientSelect", "Scenes/Tavrel/MainStage"}) {
        Enter(scene);
        auto& state = *Quenby::GameManager::Instance;
        // With a game and a patient chosen, an unlock made by mistake would have something to
        // record, which gives the empty lists below their meaning.
        state.SetSelectedGameToPlay(Common::Game::Tavrel);
        state.selectedPatientIndex = 3;
        Ads().ShowVideoReward(RewardType::CharacterUnlock);
        Ads().ShowVideoReward(RewardType::Plaster);
        // One second outlasts the 0.2 s that AdsFlowTest measures between a reward and its unlock,
        // so a late unlock would be caught too.
        world.Run(1.0);

        auto* notice = world.Find("Controller/NoVideo")->GetComponent<Platform::PanelGroup>();
        // Pointers are compared, so the other host's notice of the same name would not pass.
        EXPECT_EQ(Opened("Controller"), (std::vector<Platform::PanelGroup*>{notice, notice}))
            << scene;
        EXPECT_TRUE(Opened("Other").empty()) << scene;
        EXPECT_TRUE(state.unlockedPatientIndexes->empty()) << scene;
        EXPECT_TRUE(state.unlockedPlasterIndexes->empty()) << scene;
        EXPECT_TRUE(world.Prefs().Keys().empty()) << scene;
    }
}

TEST_F(AdsManagerTest, AMissingControllerOrNoticeOpensNothingWithAWarning) {
    world.Scenes().Add("Scenes/Tavrel/MainStage", [](Platform::Scene& scene) {
        scene.CreateObject("AdsManager").AddComponent<AdsManager>();
        scene.CreateObject("Controller").AddComponent<NoticeHost>();  // no notice set
        return true;
    });
    world.Scenes().Add("Scenes/Common/MainMenu", [](Platform::Scene&) { return true; });
    ASSERT_TRUE(world.LoadSceneNow("Scenes/Tavrel/MainStage"));
    world.Step(Testing::kFrame);
    Ads().ShowVideoReward(RewardType::Plaster);
    EXPECT_TRUE(Opened("Controller").empty());
    const char* warning = "AdsManager: the scene has no notice that no video is available";
    EXPECT_EQ(log.Count(warning), 1u);

    // This scene creates no objects, so Ads() reaches the manager made in the stage scene, which
    // has to outlive the load. The log isn't cleared in between, hence a total of 2.
    ASSERT_TRUE(world.LoadSceneNow("Scenes/Common/MainMenu"));
    Ads().ShowVideoReward(RewardType::CharacterUnlock);
    EXPECT_EQ(log.Count(warning), 2u);
}

}  // namespace
