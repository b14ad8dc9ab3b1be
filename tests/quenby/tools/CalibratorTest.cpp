/*
 * Checks a tool that, once held over its injury, locks itself there, opens a popup a second later
 * and goes home when told that the popup's work is done. The scene struct builds a stage with a
 * chosen banner flag, screen height and injury list; the tests that use it drive pointer, contacts
 * and time, then read positions, popups and recorded events. Flag and height are set before the
 * tool is made, because together they decide how far its first target is lowered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/Calibrator.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Calibrator;
using Quenby::MainStage::Item::ParkingItem;
using Testing::ToolScene;

namespace {

struct CalibratorScene : ToolScene {
    Calibrator* calibrator = nullptr;
    explicit CalibratorScene(bool banner = false, int screenHeight = 720,
                             std::vector<size_t> treats = {0}) {
        audio->calibrateItemSound = Clip("CalibrateItem");
        Common::Ads::AdsManager::Instance->isBannerShown = banner;
        t.world.GetScreen().height = screenHeight;
        calibrator = &MakeTool<Calibrator>(0, treats, [&](Calibrator& c) {
            c.miniGamePopup = Group(colorTest);
            c.Object().Child(0)->GetComponent<AnimationController>()->controller =
                Testing::MakeController({"RendgenActive"});
        });
    }
};

TEST(CalibratorTest, TheBannerOffsetFollowsTheScreenHeightAndIsNoneWithoutAHeight) {
    // The expected values fit 22 * 1920 / height, rounded to a whole number: 42240 / 1080 is 39.1,
    // so 39, and 42240 / 2400 is 17.6, so 18. Zero and negative heights give 0.
    const std::pair<int, int> table[] = {{1920, 22}, {1080, 39}, {2400, 18}, {0, 0}, {-7, 0}};
    for (auto [height, offset] : table)
        EXPECT_EQ(ParkingItem::BannerOffset(height), offset) << height;
}

TEST(CalibratorTest, WithABannerTheTargetStartsLowerWithoutItWhereTheSceneHasIt) {
    LogCapture logs;
    struct Case {
        bool banner;
        int height;
        float lowered;
    };
    for (Case c : {Case{true, 1920, 22}, Case{false, 1920, 0}, Case{true, 0, 0}}) {
        CalibratorScene s(c.banner, c.height);
        // With the banner at height 1920 the first target sits at 200 - 22 = 178. The second is
        // not in the tool's list and stays at 200.
        EXPECT_EQ(s.wounds[0].object->LocalPosition(), (Vec3{-200, 200 - c.lowered, 0}))
            << c.banner << " " << c.height;
        EXPECT_EQ(s.wounds[1].object->LocalPosition(), (Vec3{200, 200, 0}));
    }
    // No injury to lower: nothing is read past the list.
    CalibratorScene empty(true, 1920, {});
    EXPECT_TRUE(empty.calibrator->injuriesToMaintain.empty());
}

TEST(CalibratorTest, OnlyAHeldCalibratorParksAndItsPopupOpensOnceOneSecondLater) {
    LogCapture logs;
    CalibratorScene s;
    auto& drag = s.DragOf(*s.calibrator);
    // Sliding over the target unheld (on the way home) starts nothing.
    s.PlaceOn(*s.calibrator, 0);
    s.t.Frames(3);
    EXPECT_FALSE(s.calibrator->IsParking());
    s.PlaceAway(*s.calibrator);
    s.t.Frames(30);
    s.Events();

    s.Press(*s.calibrator);
    s.DragOnto(0);
    EXPECT_EQ(s.calibrator->Object().LocalPosition(), s.wounds[0].object->LocalPosition());
    EXPECT_FALSE(drag.Enabled());
    EXPECT_FALSE(s.calibrator->GetComponent<ContactArea>()->Enabled()) << "no further contact";
    EXPECT_EQ(s.Events({"anim:Rendgen", "once:"}),
              (std::vector<std::string>{"anim:RendgenActive", "once:CalibrateItem"}));
    s.Release();
    s.t.Seconds(3);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.colorTest));
    EXPECT_EQ(s.sound.Count("once", "PopupArrive"), 1u);

    // Calibrated: home at once, done 0.5 s later, one operation.
    s.stage->ClosePopup();
    s.calibrator->EyeVisionCalibrated();
    EXPECT_FALSE(drag.isHoldingItem);
    // 0.6 s is just past the 0.5 s delay, so the item is done and its single operation is counted.
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Events({"anim:ItemDone"}).size(), 1u);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_LT((s.calibrator->Object().LocalPosition().XY() - drag.startPosition.XY()).Length(), 1)
        << "back in the tray";
}

}  // namespace
