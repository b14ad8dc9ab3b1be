/*
 * Checks a tool that, once dragged onto its injury, stays there and opens a popup a second later,
 * and that goes home only when the popup's task is reported done. The first tests cover how far
 * the first injury is lowered to make room for a banner, the later ones the path from press to
 * counted operation. Each test builds its own TesterScene, whose arguments decide the banner, the
 * injuries and the screen height.
 */
#include <gtest/gtest.h>

#include "platform/core/Contacts.h"
#include "quenby/tools/VisualAcuityTester.h"
#include "stage/ToolScene.h"

namespace {

using Quenby::MainStage::Item::VisualAcuityTester;
using Testing::kFrame;

struct TesterScene : Testing::ToolScene {
    Platform::SceneObject* popup = nullptr;
    VisualAcuityTester* tester = nullptr;

    explicit TesterScene(bool banner = false, std::vector<size_t> treats = {0}, int height = 720) {
        popup = &Popup(*canvas, "SightTest", {3000, 0});
        // Banner state and height have to be in place before MakeTool, since the injury is lowered
        // while the tool is being set up.
        Common::Ads::AdsManager::Instance->isBannerShown = banner;
        t.world.GetScreen().height = height;
        tester = &MakeTool<VisualAcuityTester>(0, treats, [&](VisualAcuityTester& tool) {
            Controller(tool.Object().Child(0))->controller =
                Testing::MakeController({"RendgenActive"});
            tool.miniGamePopup = Group(popup);
        });
        Events();
    }
    // Gives an injury's child by index. The tester marks its injuries with child 1, unlike
    // HoldHealingItem, whose indicator is child 2.
    Platform::SceneObject* Marker(size_t injury, size_t child) const {
        return wounds[injury].object->Child(child);
    }
};

// The offset shrinks as the screen grows, with height times offset staying near 42000: 1920 * 22 =
// 42240 and 1080 * 39 = 42120. A height of zero or less gives 0.
TEST(VisualAcuityTester, TheBannerOffsetFollowsTheScreenHeight) {
    const struct {
        int height, offset;
    } cases[] = {{1920, 22}, {1080, 39}, {2400, 18}, {1400, 30}, {0, 0}, {-720, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VisualAcuityTester::BannerOffset(c.height), c.offset) << c.height;
}

TEST(VisualAcuityTester, UnderABannerOnlyTheFirstInjuryIsLowered) {
    {
        // The first injury ends at 200 - 22 = 178, while the second stays at 200 although the tool
        // treats it too.
        TesterScene s(true, {0, 1}, 1920);
        EXPECT_EQ(s.wounds[0].object->LocalPosition(), (Platform::Vec3{-200, 200 - 22, 0}));
        EXPECT_EQ(s.wounds[1].object->LocalPosition(), (Platform::Vec3{200, 200, 0}));
    }
    {
        TesterScene s(false);
        EXPECT_EQ(s.wounds[0].object->LocalPosition(), (Platform::Vec3{-200, 200, 0}));
    }
    {
        TesterScene s(true, {0}, 0);  // no screen height: no offset, no division by zero
        EXPECT_EQ(s.wounds[0].object->LocalPosition(), (Platform::Vec3{-200, 200, 0}));
    }
    {
        TesterScene s(true, {}, 1920);  // nothing to lower, nothing read
        EXPECT_EQ(s.wounds[0].object->LocalPosition(), (Platform::Vec3{-200, 200, 0}));
    }
}

TEST(VisualAcuityTester, PressingShowsChildOneOfItsInjuriesAndReleasingHidesIt) {
    TesterScene s;
    s.Press(*s.tester);
    EXPECT_TRUE(s.Marker(0, 1)->ActiveSelf());
    EXPECT_FALSE(s.Marker(0, 2)->ActiveSelf());
    s.Release();
    EXPECT_FALSE(s.Marker(0, 1)->ActiveSelf());
}

TEST(VisualAcuityTester, HeldOntoItsTargetItParksSilentlyAndOpensThePopupOnceASecondLater) {
    TesterScene s;
    s.Press(*s.tester);
    s.DragOnto(0);
    EXPECT_EQ(s.tester->Object().LocalPosition(), (Platform::Vec3{-200, 200, 0}));
    EXPECT_FALSE(s.DragOf(*s.tester).Enabled());
    EXPECT_FALSE(s.tester->GetComponent<Platform::ContactArea>()->Enabled());
    EXPECT_FALSE(s.Marker(0, 1)->ActiveSelf()) << "taken out of the hand, markers hidden";
    std::vector<std::string> events = s.Events({"anim:", "once:"});
    EXPECT_EQ(events, std::vector<std::string>{"anim:RendgenActive"}) << "no sound";
    // The touch only starts the wait, so nothing is open yet.
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    s.Release();
    s.t.Seconds(1);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), Testing::StageScene::Group(s.popup));
    s.stage->ClosePopup(nullptr);
    // Twice the delay, so a second opening would have happened by now.
    s.t.Seconds(2);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr) << "opened once";
    EXPECT_EQ(s.tester->Object().LocalPosition(), (Platform::Vec3{-200, 200, 0})) << "stays";
}

TEST(VisualAcuityTester, ATargetTouchedWhileNotHeldDoesNothing) {
    TesterScene s;
    s.PlaceOn(*s.tester, 0);
    // Longer than the second a held tool takes to open the popup, so a late opening would be
    // noticed too.
    s.t.Seconds(1.5);
    EXPECT_TRUE(s.DragOf(*s.tester).Enabled());
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
}

TEST(VisualAcuityTester, AllGlassesFoundSendsItHomeDoneAndCountsOnce) {
    TesterScene s;
    s.Press(*s.tester);
    s.DragOnto(0);
    s.Release();
    s.t.Seconds(1.1);
    // Called directly in place of a played mini game, after the popup has had its second to open.
    s.tester->AllEyeGlassesFound();
    EXPECT_TRUE(s.DragOf(*s.tester).returnToStartPosition);
    s.t.Seconds(0.5);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_FALSE(s.DragOf(*s.tester).Enabled());
    EXPECT_EQ(s.Events({"anim:ItemDone"}), std::vector<std::string>{"anim:ItemDoneAnimation"});
    // The count has to stay at 1 long after the finishing wait is over.
    s.t.Seconds(2);
    EXPECT_EQ(s.Operations(), 1);
}

}  // namespace
