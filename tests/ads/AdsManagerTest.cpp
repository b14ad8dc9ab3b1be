#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "state/GameManager.h"

using Common::Ads::AdsManager;
using Enums::RewardType;

namespace {

// Stand-ins for the scene controllers that answer the service: a popup slot opened through
// their own "OpenPopup" operation. The patient selection keeps its popup as an object, the stage
// as a component, as scenes may do either.
class PatientSelectManager : public Platform::Component {
    CLINIC_COMPONENT(PatientSelectManager)
public:
    Platform::Ref<Platform::SceneObject> rewardVideoNotAvailablePopup;
    std::vector<Platform::SceneObject*> opened;
    void VisitFields(Platform::FieldVisitor& v) override {
        Platform::Describe(v, "rewardVideoNotAvailablePopup", rewardVideoNotAvailablePopup);
    }
    bool InvokeOperation(std::string_view operation,
                         const Platform::ActionArgument& argument) override {
        auto* popup = std::get_if<Platform::Ref<Platform::SceneObject>>(&argument);
        if (operation != "OpenPopup" || !popup)
            return false;
        opened.push_back(popup->Get());
        return true;
    }
};

class MainStageManager : public Platform::Component {
    CLINIC_COMPONENT(MainStageManager)
public:
    Platform::Ref<Platform::PanelGroup> videoNotAvailablePopup;
    std::vector<Platform::SceneObject*> opened;
    void VisitFields(Platform::FieldVisitor& v) override {
        Platform::Describe(v, "videoNotAvailablePopup", videoNotAvailablePopup);
    }
    bool InvokeOperation(std::string_view operation,
                         const Platform::ActionArgument& argument) override {
        auto* popup = std::get_if<Platform::Ref<Platform::SceneObject>>(&argument);
        if (operation != "OpenPopup" || !popup)
            return false;
        opened.push_back(popup->Get());
        return true;
    }
};

struct AdsManagerTest : ::testing::Test {
    Platform::World world;
    Platform::LogCapture log;

    // A scene with the two services, a patient selection and a stage controller (the service
    // must pick the one that belongs to the scene's kind).
    void Enter(const std::string& path) {
        world.Scenes().Add(path, [](Platform::Scene& scene) {
            scene.CreateObject("GameManager").AddComponent<Quenby::GameManager>();
            scene.CreateObject("AdsManager").AddComponent<AdsManager>();
            auto& select = scene.CreateObject("Select").AddComponent<PatientSelectManager>();
            select.rewardVideoNotAvailablePopup = &scene.CreateObject("NoVideo", &select.Object());
            auto& stage = scene.CreateObject("Stage").AddComponent<MainStageManager>();
            stage.videoNotAvailablePopup = &scene.CreateObject("NoVideo", &stage.Object())
                                                .AddComponent<Platform::PanelGroup>();
            return true;
        });
        ASSERT_TRUE(world.LoadSceneNow(path));
        world.Step(Testing::kFrame);
    }
    AdsManager& Ads() { return *AdsManager::Instance; }
    template <class T>
    std::vector<Platform::SceneObject*> Opened() {
        return world.FindFirst<T>()->opened;
    }
};

TEST_F(AdsManagerTest, WithoutAStartInterstitialTheGameSelectLoadsAtOnce) {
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
    for (int i = 0; i < 6; ++i)
        Ads().ShowInterstitailOnLevelFinished();
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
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
    Ads().ShowInterstitial();
    world.Step(Testing::kFrame);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "ShowInterstial");
    EXPECT_EQ(world.ActiveScene().Path(), "Scenes/Quenby/MainStage");
}

TEST_F(AdsManagerTest, AVideoThatIsNotReadyOpensTheScenesOwnNoticeAndUnlocksNothing) {
    struct Case {
        const char* scene;
        bool patientSelect;
        bool stage;
    };
    const Case cases[] = {
        {"Scenes/Quenby/PatientSelect", true, false}, {"Scenes/Tavrel/PatientSelect", true, false},
        {"Scenes/Quenby/MainStage", false, true},     {"Scenes/Tavrel/MainStage", false, true},
        {"Scenes/Common/MainMenu", false, false},
    };
    for (const Case& c : cases) {
        Enter(c.scene);
        auto& state = *Quenby::GameManager::Instance;
        state.SetSelectedGameToPlay(Common::Game::Tavrel);
        state.selectedPatientIndex = 3;
        Ads().ShowVideoReward(RewardType::CharacterUnlock);
        Ads().ShowVideoReward(RewardType::Plaster);
        world.Run(1.0);

        const auto select = Opened<PatientSelectManager>();
        const auto stage = Opened<MainStageManager>();
        EXPECT_EQ(select.size(), c.patientSelect ? 2u : 0u) << c.scene;
        EXPECT_EQ(stage.size(), c.stage ? 2u : 0u) << c.scene;
        for (auto* popup : select)
            EXPECT_EQ(popup, world.Find("Select/NoVideo"));
        for (auto* popup : stage)
            EXPECT_EQ(popup, world.Find("Stage/NoVideo"));
        EXPECT_TRUE(state.unlockedPatientIndexes->empty()) << c.scene;
        EXPECT_TRUE(state.unlockedPlasterIndexes->empty()) << c.scene;
        EXPECT_TRUE(world.Prefs().Keys().empty()) << c.scene;
    }
}

TEST_F(AdsManagerTest, AMissingControllerOrPopupOpensNothingWithAWarning) {
    world.Scenes().Add("Scenes/Tavrel/MainStage", [](Platform::Scene& scene) {
        scene.CreateObject("AdsManager").AddComponent<AdsManager>();
        scene.CreateObject("Stage").AddComponent<MainStageManager>();  // no popup set
        return true;
    });
    world.Scenes().Add("Scenes/Quenby/PatientSelect", [](Platform::Scene&) { return true; });
    ASSERT_TRUE(world.LoadSceneNow("Scenes/Tavrel/MainStage"));
    world.Step(Testing::kFrame);
    Ads().ShowVideoReward(RewardType::Plaster);
    EXPECT_TRUE(Opened<MainStageManager>().empty());
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Warning,
                             "AdsManager: MainStageManager has no videoNotAvailablePopup"));

    ASSERT_TRUE(world.LoadSceneNow("Scenes/Quenby/PatientSelect"));
    Ads().ShowVideoReward(RewardType::CharacterUnlock);
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Warning,
                             "AdsManager: no PatientSelectManager in the scene"));
}

}  // namespace
