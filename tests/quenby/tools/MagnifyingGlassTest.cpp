/*
 * Checks a tool that heals nothing by contact but opens a popup for the eye it touches, and is
 * finished once two healed eyes have been reported to it. The scene gives it a list of eyes, left
 * first, and one popup for each side; the position in the list decides which popup opens. Popups
 * share the stage's single slot, so a touch is ignored while one is open, and the tests close the
 * popup before they expect the next.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "quenby/tools/MagnifyingGlass.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::MagnifyingGlass;
using Testing::ToolScene;

namespace {

// Two eyes and a third spot the glass does not know; the two quiz popups stand in for the eyes'
// bacteria popups.
struct GlassScene : ToolScene {
    MagnifyingGlass* glass = nullptr;
    explicit GlassScene(std::vector<size_t> eyes = {0, 1})
        : ToolScene({{-200, 200}, {200, 200}, {0, -150}}) {
        glass = &MakeTool<MagnifyingGlass>(0, eyes, [&](MagnifyingGlass& g) {
            g.leftEyeMiniGame = Group(colorTest);
            g.rightEyeMiniGame = Group(colorNumbers);
        });
    }
    // Three frames give the contact time to be noticed and the popup time to open.
    void Touch(size_t injury) {
        PlaceOn(*glass, injury);
        t.Frames(3);
    }
};

TEST(MagnifyingGlassTest, EachEyeOpensItsOwnPopupAndAnythingElseNothing) {
    LogCapture logs;
    GlassScene s;
    struct Case {
        size_t touched;
        // Null stands for a touch that must leave the popup slot empty, as with spot 2, which is
        // not in the list.
        SceneObject* opens;
    } cases[] = {{0, s.colorTest}, {1, s.colorNumbers}, {2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touched);
        s.Touch(c.touched);
        EXPECT_EQ(s.stage->CurrentlyOpenPopup(), c.opens ? s.Group(c.opens) : nullptr);
        EXPECT_EQ(s.IsOpen(s.colorTest), c.opens == s.colorTest);
        EXPECT_EQ(s.IsOpen(s.colorNumbers), c.opens == s.colorNumbers);
        // Both steps prepare the next case: an open popup would block the next touch, and moving
        // the glass away makes that touch a new contact.
        s.stage->ClosePopup(nullptr);
        s.PlaceAway(*s.glass);
        s.t.Frames(3);
    }
    EXPECT_EQ(s.glass->injuriesToMaintain.size(), 2u) << "the eyes stay in the list";
    EXPECT_FALSE(s.wounds[0].indicator->ActiveSelf());
}

TEST(MagnifyingGlassTest, ATouchWhileAPopupIsOpenOpensNoSecondOneSoTheFirstStillCloses) {
    LogCapture logs;
    GlassScene s;
    s.Touch(0);
    ASSERT_TRUE(s.IsOpen(s.colorTest));
    // Gliding home, the glass passes over the other eye.
    s.Touch(1);
    EXPECT_FALSE(s.IsOpen(s.colorNumbers));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.colorTest));
    s.stage->ClosePopup(nullptr);
    EXPECT_FALSE(s.IsOpen(s.colorTest));
    // A second opening over the first would leave the first popup stranded on screen, so its place
    // is checked as well as the slot.
    EXPECT_EQ(s.colorTest->AnchoredPosition(), (Vec2{2000, 0})) << "back at its own place";
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
}

TEST(MagnifyingGlassTest, BothEyesHealedFinishTheGlassOnceAndAnEyeMayBeOpenedAgain) {
    LogCapture logs;
    GlassScene s;
    // The report does not say which eye was healed, so the glass can go only by the number of
    // reports: one leaves it unfinished, the second finishes it.
    s.glass->EyeHealed();
    s.t.Seconds(1);
    EXPECT_FALSE(s.glass->itemFinishedHealingMark->ActiveSelf()) << "one eye is not enough";
    EXPECT_EQ(s.Operations(), 0);
    // The healed eye's popup opens again.
    s.Touch(0);
    EXPECT_TRUE(s.IsOpen(s.colorTest));
    s.stage->ClosePopup(nullptr);

    s.glass->EyeHealed();
    s.glass->EyeHealed();  // a third report changes nothing
    s.t.Seconds(1);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_TRUE(s.glass->itemFinishedHealingMark->ActiveSelf());
    EXPECT_FALSE(s.DragOf(*s.glass).Enabled());
    EXPECT_EQ(s.glass->OperationsToBeDone(), 0);
}

TEST(MagnifyingGlassTest, AListWithoutBothEyesIsReportedAndTheMissingEyeOpensNothing) {
    LogCapture logs;
    // With only the left eye listed, spot 1 counts as unknown and opens nothing, while the left
    // eye still works.
    GlassScene s({0});
    s.t.Frames(1);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "the two eyes (left first) are expected"));
    s.Touch(1);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    s.Touch(0);
    EXPECT_TRUE(s.IsOpen(s.colorTest));
}

}  // namespace
