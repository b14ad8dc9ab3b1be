/*
 * Checks how a mini game follows the popup it lives under: it hears of that popup's openings and
 * closings, and a delayed close touches no other popup. The fixture builds a stage, two popups and
 * a game on each; the tests then open and close through the stage, which forwards to its one slot.
 * Time passes only when a test advances the world's frames or seconds.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/Animation.h"
#include "stage/MiniGame.h"
#include "stage/PopupSlot.h"
#include "stage/TreatmentStage.h"

namespace {

using Common::MainStage::MiniGame;
using Common::MainStage::PopupSlot;
using Platform::PanelGroup;

// A stage with nothing but a popup slot.
class SlotStage : public Platform::Component, public Common::MainStage::TreatmentStage {
    CLINIC_COMPONENT(SlotStage)
public:
    PopupSlot popups{"SlotStage", Platform::AnimationController::NameToId("IsOpen")};
    Common::Game StageGame() const override { return Common::Game::Quenby; }
    void OpenPopup(PanelGroup* popup) override { popups.Open(popup); }
    void ClosePopup(PanelGroup* popup) override { popups.Close(popup, nullptr); }
    PanelGroup* CurrentlyOpenPopup() const override { return popups.Current(); }
    PanelGroup* VideoNotAvailablePopup() const override { return nullptr; }
    void NewOperationFinished() override {}
    int CurrentPhase() const override { return 0; }
    Platform::ParticleEffect* SuccessParticles() const override { return nullptr; }
    void ChangeUserInterfaceInteractionState(bool) override {}
    void PlayClockTimerAnimation() override {}

protected:
    // Makes this stage the world's scene controller; the fixture never hands the stage to the
    // games itself.
    void OnCreated() override { GetWorld().SetSceneController(*this); }
};

class CountingGame : public MiniGame {
    CLINIC_COMPONENT(CountingGame)
public:
    // Counts rather than flags, so a notice sent twice for one opening fails the test.
    int opened = 0, closed = 0;
    void PopupOpened() override { ++opened; }
    void PopupClosed() override { ++closed; }
    // Runs the close as a routine, so the caller can go on to change popups before the delay ends.
    void CloseLater(double seconds) { StartRoutine(CloseOwnPopupAfter(seconds)); }
};

struct MiniGameTest : ::testing::Test {
    Testing::TestWorld t;
    SlotStage* stage = nullptr;
    PanelGroup* first = nullptr;
    PanelGroup* second = nullptr;
    CountingGame* game = nullptr;   // deep under the first popup
    CountingGame* other = nullptr;  // on the second popup itself

    void SetUp() override {
        stage = &t.Make("Stage").AddComponent<SlotStage>();
        // Both homes lie away from the origin, so an anchored position of {0, 0} can only mean an
        // opened popup.
        first = &Popup("First", {2000, 0});
        second = &Popup("Second", {0, 2000});
        // The game sits two levels below the popup, so its popup has to be found beyond the direct
        // parent.
        game = &t.Make("Game", &t.Make("Frame", &first->Object())).AddComponent<CountingGame>();
        other = &second->Object().AddComponent<CountingGame>();
        t.Frames(1);
    }
    PanelGroup& Popup(const char* name, Platform::Vec2 home) {
        Platform::SceneObject& o = t.Make(name);
        o.SetAnchoredPosition(home);
        return o.AddComponent<PanelGroup>();
    }
};

TEST_F(MiniGameTest, EachOpeningAndClosingOfItsPopupTellsTheGameOnce) {
    stage->OpenPopup(first);
    EXPECT_EQ(game->opened, 1);
    EXPECT_EQ(other->opened, 0);
    stage->OpenPopup(first);  // already open: nothing happens
    EXPECT_EQ(game->opened, 1);
    // Null names no popup, yet the open one is expected to close.
    stage->ClosePopup(nullptr);
    EXPECT_EQ(game->closed, 1);
    stage->OpenPopup(first);
    EXPECT_EQ(game->opened, 2) << "a fresh start at every opening";
    EXPECT_EQ(game->OwnPopup(), first);
}

TEST_F(MiniGameTest, ADelayedCloseClosesOnlyItsOwnPopup) {
    stage->OpenPopup(first);
    game->CloseLater(1);
    // Runs 0.1 s past the one-second delay.
    t.Seconds(1.1);
    EXPECT_EQ(stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_EQ(first->Object().AnchoredPosition(), (Platform::Vec2{2000, 0}));

    // Closed by hand and another popup opened before the delay ends: that one stays open.
    stage->OpenPopup(first);
    game->CloseLater(1);
    stage->ClosePopup(first);
    stage->OpenPopup(second);
    t.Seconds(1.1);
    EXPECT_EQ(stage->CurrentlyOpenPopup(), second);
    EXPECT_EQ(second->Object().AnchoredPosition(), (Platform::Vec2{0, 0}));
}

}  // namespace
