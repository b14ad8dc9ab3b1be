// The monkey's watchers fire: a popup that stays on screen after it closed, one object that takes
// every press on the screen for more than 10 s, and a stage's lock on its tools held over 10 s,
// each in a small world of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Monkey.h"
#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "stage/ItemDrag.h"
#include "stage/TreatmentStage.h"

namespace {

// Stands in for the scene's popup host and registers itself as the scene controller when created.
// It just records which popup counts as open and leaves the popup's own look alone, so a test
// decides separately whether the popup disappears.
class HostStandIn : public Platform::Component, public Common::MainStage::PopupHost {
    CLINIC_COMPONENT(HostStandIn)
public:
    Platform::Ref<Platform::PanelGroup> open;
    void OpenPopup(Platform::PanelGroup* popup) override { open = popup; }
    // The argument is ignored: whatever is open becomes closed, which is why the popup test can
    // pass nullptr. The panel stays in the scene at its current alpha.
    void ClosePopup(Platform::PanelGroup*) override { open = nullptr; }
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return open.Get(); }
    Platform::PanelGroup* VideoNotAvailablePopup() const override { return nullptr; }

protected:
    void OnCreated() override { GetWorld().SetSceneController(*this); }
};

// A stage whose lock disables every tool at once, as the stages do.
class StageStandIn : public Platform::Component, public Common::MainStage::TreatmentStage {
    CLINIC_COMPONENT(StageStandIn)
public:
    std::vector<Platform::Ref<Common::MainStage::Item::Base::ItemDrag>> tools;
    Common::Game StageGame() const override { return Common::Game::Quenby; }
    void NewOperationFinished() override {}
    int CurrentPhase() const override { return 0; }
    Platform::ParticleEffect* SuccessParticles() const override { return nullptr; }
    // Tools are held by reference and an empty one is skipped. With state false, all present tools
    // go disabled within one call, which is what sets a stage lock apart from tools finishing one
    // at a time.
    void ChangeUserInterfaceInteractionState(bool state) override {
        for (auto& tool : tools)
            if (tool)
                tool->SetEnabled(state);
    }
    void PlayClockTimerAnimation() override {}
    void OpenPopup(Platform::PanelGroup*) override {}
    void ClosePopup(Platform::PanelGroup*) override {}
    Platform::PanelGroup* CurrentlyOpenPopup() const override { return nullptr; }
    Platform::PanelGroup* VideoNotAvailablePopup() const override { return nullptr; }

protected:
    void OnCreated() override { GetWorld().SetSceneController(*this); }
};

// The canvas is made in t, so t must stay declared before it. Each test, or each case in a loop,
// builds its own instance so that earlier failures of the monkey don't count.
struct WatchedWorld {
    Testing::TestWorld t;
    Testing::Monkey monkey{5};
    Platform::SceneObject& canvas = t.Make("Canvas");
    WatchedWorld() {
        canvas.AddRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
        canvas.AddComponent<Platform::Canvas>();
    }
    // A UI element under the canvas: `full` fills the screen, else a 300 x 300 square in the
    // middle.
    Platform::SceneObject& Element(const std::string& name, bool full) {
        Platform::SceneObject& o = t.Make(name, &canvas);
        // Anchors from 0 to 1 with no extra size stretch the element over its parent; both anchors
        // at 0.5 leave the size to the 300 x 300 at the end.
        o.AddRect() =
            full ? Platform::UiRect{{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}
                 : Platform::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 300}};
        o.AddComponent<Platform::Image>();
        return o;
    }
    // The monkey gets its turn before the world steps in each frame. A length that is no whole
    // number of frames is rounded up, since the loop goes on while the time is below s.
    void Seconds(double s) {
        for (double at = 0; at < s; at += Testing::kFrame) {
            monkey.Frame(t.world, Testing::kFrame);
            t.world.Step(Testing::kFrame);
        }
    }
    // Matches part of a message, so tests needn't repeat its variable end, such as how long
    // something lasted.
    bool Reported(const std::string& text) const {
        for (const std::string& f : monkey.Failures())
            if (f.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST(MonkeyWatchTest, APopupStillOnScreenAfterItClosedIsReportedAndOneThatLeftIsNot) {
    for (bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the popup fades out" : "the popup stays");
        WatchedWorld w;
        auto& host = w.t.Make("Host").AddComponent<HostStandIn>();
        Platform::SceneObject& popup = w.Element("Popup", false);
        auto& group = popup.AddComponent<Platform::PanelGroup>();
        // This frame steps the world without the monkey, before anything is opened.
        w.t.Frames(1);
        host.OpenPopup(&group);
        w.Seconds(1);
        host.ClosePopup(nullptr);
        // Alpha 0 is how the popup leaves the screen here; the object itself stays in the scene.
        if (leaves)
            group.alpha = 0;
        w.Seconds(4);
        EXPECT_EQ(w.Reported("the popup Canvas/Popup is still on screen"), !leaves);
    }
}

TEST(MonkeyWatchTest, AnObjectTakingEveryPressForOverTenSecondsIsReported) {
    WatchedWorld w;
    w.Element("Overlay", true);
    w.t.Frames(1);
    // 9 s stays below the 10 s limit and the 2 s that follow bring the total to 11 s, so the two
    // checks close in on the limit from both sides.
    w.Seconds(9);
    EXPECT_FALSE(w.Reported("takes every press"));
    w.Seconds(2);
    EXPECT_TRUE(w.Reported("the overlay Canvas/Overlay takes every press"));
}

TEST(MonkeyWatchTest, AStageLockOnEveryToolHeldOverTenSecondsIsReportedAndADoneToolIsNoLock) {
    WatchedWorld w;
    Platform::LogCapture quiet;  // the tools have no height limit in this world
    auto& stage = w.t.Make("Stage").AddComponent<StageStandIn>();
    for (int i = 0; i < 3; ++i)
        stage.tools.emplace_back(&w.t.Make("Tool" + std::to_string(i))
                                      .AddComponent<Common::MainStage::Item::Base::ItemDrag>());
    w.t.Frames(1);
    // Tools finishing one by one disable only themselves: no lock.
    for (auto& tool : stage.tools) {
        tool->SetEnabled(false);
        w.Seconds(4);
    }
    // The third tool went off 4 s before this, so by the end all three have been disabled for 12
    // s. That is over the limit, and still must not count as a lock.
    w.Seconds(8);
    EXPECT_FALSE(w.Reported("interface lock"));
    for (auto& tool : stage.tools)
        tool->SetEnabled(true);
    // Gives the monkey a second with all tools enabled, so that the lock below starts from a
    // usable stage.
    w.Seconds(1);
    stage.ChangeUserInterfaceInteractionState(false);
    w.Seconds(9);
    EXPECT_FALSE(w.Reported("interface lock"));
    w.Seconds(2);
    EXPECT_TRUE(w.Reported("the interface lock is held for more than"));
}

}  // namespace
