/*
 * Checks a carousel that pulls its content to the nearest cell, by itself once it is slow enough
 * or at the press of a button. Carousel builds the layout, starts the controller and offers
 * helpers that place the content and count frames. Positions are the content's local x, which
 * falls as later cells come into view. A snap moves the content a little each frame, so most tests
 * place the content, step frames and then read the position, the current cell and the velocity.
 * Button presses also depend on time, because each one locks the buttons for a moment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MenuWorld.h"
#include "menus/ScrollSnapController.h"

namespace {

using Platform::SceneObject;
using Quenby::CharacterSelect::ScrollSnapController;
using Testing::MenuWorld;

// A carousel of three cells 300 wide, spacing 50 and left inset 20, in a viewport 1000 wide:
// snap points -170, -520, -870 with a catch radius of 175. The content is stretched over the
// viewport with its pivot on the left, so its local x is -500 + its anchored x; its size delta
// (430) minus twice the spacing puts it on the first cell at the start.
struct Carousel : MenuWorld {
    SceneObject* carousel = nullptr;
    SceneObject* content = nullptr;
    Platform::ScrollView* scroll = nullptr;
    Platform::Button* forward = nullptr;
    Platform::Button* backward = nullptr;
    ScrollSnapController* snap = nullptr;

    // With cells = 0 the carousel has nothing to snap to, which is the case the controller must
    // accept with a warning.
    explicit Carousel(int cells = 3) {
        using namespace Platform;
        SceneObject& canvas = Make("Canvas");
        canvas.AddComponent<Canvas>();
        carousel = &Make("Carousel", &canvas);
        carousel->AddRect().sizeDelta = {1000, 500};
        carousel->AddComponent<Image>().color = {1, 1, 1, 0};
        SceneObject& viewport = Make("Viewport", carousel);
        UiRect& v = viewport.AddRect();
        v.anchorMin = {0, 0};
        v.anchorMax = {1, 1};
        v.sizeDelta = {0, 0};
        content = &Make("Content", &viewport);
        UiRect& c = content->AddRect();
        c.anchorMin = {0, 0.5f};
        c.anchorMax = {1, 0.5f};
        c.pivot = {0, 0.5f};
        c.sizeDelta = {430, 400};
        auto& layout = content->AddComponent<HorizontalLayout>();
        layout.spacing = 50;
        // The inset and half a cell give the first snap point, -(20 + 150) = -170. Each further
        // cell lies 300 + 50 = 350 lower, and half of that step is the catch radius of 175.
        layout.paddingLeft = 20;
        for (int i = 0; i < cells; ++i) {
            SceneObject& cell = Make("Cell" + std::to_string(i), content);
            cell.AddRect().sizeDelta = {300, 400};
            cell.AddComponent<Image>();
        }
        scroll = &carousel->AddComponent<ScrollView>();
        scroll->content = content;
        forward = Clickable(canvas, "Forward", {600, 0}).GetComponent<Button>();
        backward = Clickable(canvas, "Backward", {-600, 0}).GetComponent<Button>();
        snap = &carousel->AddComponent<ScrollSnapController>();
        snap->scrollForwardButton = forward;
        snap->scrollBackwardButton = backward;
        snap->unfocusedElementsScale = 0.8f;
        // Set-up runs here, after the fields are filled in. Creating the component earlier is
        // fine, but a flush before the assignments would start it without its buttons and scale.
        t.world.FlushBirths();
    }
    float X() const { return content->LocalPosition().x; }
    // Takes the local x, the same measure as the snap points, and not the anchored one: -170 here
    // is 330 anchored.
    void MoveContentTo(float x) {
        Platform::Vec3 p = content->LocalPosition();
        content->SetLocalPosition({x, p.y, p.z});
    }
    // Frames until the snap that is running has ended (at most `limit`).
    int FramesToRest(int limit = 200) {
        int frames = 0;
        // Steps before it looks, because a snap starts only during a frame. Looking first would
        // return 0 right after the content was moved.
        do {
            t.Frames(1);
            ++frames;
        } while (snap->Snapping() && frames < limit);
        return frames;
    }
};

TEST(ScrollSnapController, SetUpMakesTheSnapPointsAndStartsOnTheFirstCell) {
    Carousel c;
    EXPECT_EQ(c.snap->snapPositions, (std::vector<float>{-170, -520, -870}));
    EXPECT_FLOAT_EQ(c.snap->cellWidth, 300);
    EXPECT_FLOAT_EQ(c.snap->characterSnapPointChecker, 175);
    EXPECT_EQ(c.snap->listOfCharacters.size(), 3u);
    // 430 - 2 * 50 = 330 anchored, and -500 + 330 = -170 local, the first snap point.
    EXPECT_FLOAT_EQ(c.content->AnchoredPosition().x, 330);
    EXPECT_FLOAT_EQ(c.X(), -170);
    EXPECT_EQ(c.snap->currentCharacter, 0);
    // Nothing lies before the first cell, so only the forward button can be used.
    EXPECT_FALSE(c.backward->interactable);
    EXPECT_TRUE(c.forward->interactable);
    EXPECT_FLOAT_EQ(c.content->Child(0)->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(c.content->Child(1)->LocalScale().x, 0.8f);
    EXPECT_FLOAT_EQ(c.content->Child(2)->LocalScale().y, 0.8f);
    // The layout puts the first cell in the middle of the viewport there.
    c.t.Frames(1);
    EXPECT_NEAR(c.content->Child(0)->Position().x, 0, 1e-3);
    EXPECT_FALSE(c.snap->Snapping());
}

TEST(ScrollSnapController, TheCellUnderAPositionFollowsTheCatchIntervals) {
    Carousel c;
    // Cell 0 catches from -170 + 175 = 5 downwards, so 5 belongs to it and 5.5 to no cell. At the
    // shared border of -345 the earlier cell wins and keeps -345.5 too, while -346 belongs to cell
    // 1. The last cell ends in the same way, just past -870 - 175 = -1045. No cell is reported as
    // -1.
    const struct {
        float x;
        int cell;
    } cases[] = {
        {-170, 0}, {5, 0},    {5.5f, -1}, {-345, 0},     {-345.5f, 0},   {-346, 1},   {-520, 1},
        {-695, 1}, {-696, 2}, {-1045, 2}, {-1045.5f, 2}, {-1046.5f, -1}, {-2000, -1}, {400, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.snap->CellUnder(k.x), k.cell) << k.x;
}

TEST(ScrollSnapController, AtRestTheContentSnapsATenthOfTheWayEachFrame) {
    const struct {
        float from;
        int cell;
        int frames;  // n with d * 0.9^n < 1 <= d * 0.9^(n-1)
    } cases[] = {{-270, 0, 44}, {-600, 1, 42}, {-180, 0, 22}, {-1000, 2, 47}};
    for (const auto& k : cases) {
        Carousel c;
        c.t.Frames(1);
        c.MoveContentTo(k.from);
        // Each frame leaves nine tenths of the distance, and below one unit the content jumps to
        // the point. From -180 the distance is 10: after 21 frames 1.09 is left, after 22 only
        // 0.98, so the count is 22.
        EXPECT_EQ(c.FramesToRest(), k.frames) << k.from;
        EXPECT_FLOAT_EQ(c.X(), c.snap->snapPositions[k.cell]) << k.from;
        EXPECT_EQ(c.snap->currentCharacter, k.cell);
        // The snap leaves no speed behind that would carry the content off its point again.
        EXPECT_EQ(c.scroll->Velocity().x, 0);
    }
}

TEST(ScrollSnapController, AFlingSnapsOnlyOnceSlowerThanAHundredAndNowhereLeavesTheFocus) {
    Carousel c;
    c.t.Frames(1);
    c.scroll->SetVelocity({-600, 0});
    int fastFrames = 0;
    while (std::abs(c.scroll->Velocity().x) >= 100) {
        EXPECT_FALSE(c.snap->Snapping()) << "frame " << fastFrames;
        c.t.Frames(1);
        // Counts the frame and also bounds the loop, in case the fling never slowed down.
        ASSERT_LT(++fastFrames, 200);
    }
    // The loop ends as soon as the speed is under 100. One more frame lets the controller run with
    // that speed and begin the snap.
    c.t.Frames(1);
    EXPECT_GT(fastFrames, 10);
    EXPECT_TRUE(c.snap->Snapping());

    Carousel far;
    far.t.Frames(1);
    far.MoveContentTo(-2000);  // beyond the last cell
    far.t.Frames(5);
    EXPECT_FALSE(far.snap->Snapping());
    // -2000 is in no cell's interval, so there is no target: the content stays put and the focus
    // remains on the cell it had.
    EXPECT_FLOAT_EQ(far.X(), -2000);
    EXPECT_EQ(far.snap->currentCharacter, 0);
}

TEST(ScrollSnapController, AFingerOnTheCarouselEndsTheSnapWhereTheContentStands) {
    Carousel c;
    c.t.Frames(1);
    c.MoveContentTo(-400);
    c.t.Frames(5);
    ASSERT_TRUE(c.snap->Snapping());
    // A speed that has to be gone after the touch, so the zero below is not simply left over from
    // the snap.
    c.scroll->SetVelocity({-50, 0});
    float here = c.X();
    c.t.world.GetInput().QueuePointerDown(c.ScreenOf(*c.carousel) + Platform::Vec2{0, 200});
    c.t.Frames(1);
    EXPECT_FALSE(c.snap->Snapping());
    // From -400 the way to -520 is 120, and after five frames about 71 of it is left. Another step
    // would cover about 7, so a tolerance of 1 tells a stopped snap from a running one.
    EXPECT_NEAR(c.X(), here, 1);
    EXPECT_EQ(c.scroll->Velocity().x, 0);
}

TEST(ScrollSnapController, TheButtonsMoveOneCellPerPressAndLockForFourTenthsOfASecond) {
    Carousel c;
    c.t.Frames(1);
    c.snap->ForwardButtonPressed();
    c.snap->ForwardButtonPressed();  // within 0.4 s: ignored
    EXPECT_EQ(c.snap->currentCharacter, 1);
    EXPECT_TRUE(c.backward->interactable);
    c.t.Frames(1);
    // One click for two presses: a press during the lock makes no sound either.
    EXPECT_EQ(c.Events({"once:"}), std::vector<std::string>{"once:ButtonClick"});
    c.t.Seconds(0.4);
    // The lock has run out, so this press counts, and it moves on from cell 1 even if the content
    // is still on its way there.
    c.snap->ForwardButtonPressed();
    EXPECT_EQ(c.snap->currentCharacter, 2);
    EXPECT_FALSE(c.forward->interactable) << "the last cell";
    c.FramesToRest();
    EXPECT_FLOAT_EQ(c.X(), -870);
    EXPECT_EQ(c.snap->currentCharacter, 2);
    EXPECT_FLOAT_EQ(c.content->Child(0)->LocalScale().x, 0.8f);
    EXPECT_FLOAT_EQ(c.content->Child(1)->LocalScale().x, 0.8f);

    c.t.Seconds(0.4);
    c.snap->BackwardButtonPressed();
    c.t.Seconds(0.4);
    c.snap->BackwardButtonPressed();
    EXPECT_EQ(c.snap->currentCharacter, 0);
    EXPECT_FALSE(c.backward->interactable);
    EXPECT_TRUE(c.forward->interactable);
    c.t.Seconds(0.4);
    c.snap->BackwardButtonPressed();  // nothing before the first cell
    EXPECT_EQ(c.snap->currentCharacter, 0);
}

TEST(ScrollSnapController, DraggedToTheLastCellTheForwardButtonStaysButDoesNothing) {
    Carousel c;
    c.t.Frames(1);
    c.MoveContentTo(-860);
    c.FramesToRest();
    ASSERT_EQ(c.snap->currentCharacter, 2);
    // Only a button press disables the forward button at the last cell. Arriving by dragging
    // leaves it enabled, so the press itself has to check for the end.
    EXPECT_TRUE(c.forward->interactable);
    c.t.Frames(1);
    c.Events();
    c.snap->ForwardButtonPressed();
    c.t.Frames(1);
    EXPECT_EQ(c.snap->currentCharacter, 2);
    // A press that cannot move stays silent, so a click in the trace stands for a real move.
    EXPECT_TRUE(c.Events({"once:"}).empty());
}

TEST(ScrollSnapController, ACarouselWithoutCellsWarnsAndDoesNothing) {
    Carousel c(0);
    // The warning comes during set-up, before any frame or press.
    EXPECT_EQ(c.Events({"log:"}).size(), 1u);
    EXPECT_TRUE(c.snap->snapPositions.empty());
    c.snap->ForwardButtonPressed();
    c.snap->BackwardButtonPressed();
    c.MoveContentTo(-300);
    c.t.Frames(3);
    EXPECT_EQ(c.snap->currentCharacter, 0);
    EXPECT_FALSE(c.snap->Snapping());
    // Without snap points the content is left wherever it was put.
    EXPECT_FLOAT_EQ(c.X(), -300);
}

TEST(ScrollSnapController, TheCheckWantsTheFirstCellAtTheStartAndCellsAFingerCanHit) {
    Carousel c;
    std::vector<std::string> problems;
    c.snap->CheckLayout(problems);
    // The streamed message is evaluated only when the expectation fails, and then the list has a
    // first element to show.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // 1200 - 2 * 50 = 1100 anchored is 600 local, far above the 5 at which the first cell's
    // interval ends.
    c.content->SetSizeDelta({1200, 400});   // would start beyond the first cell
    c.snap->unfocusedElementsScale = 0.5f;  // 150 wide out of focus
    c.snap->CheckLayout(problems);
    ASSERT_EQ(problems.size(), 4u);
    // The start position is reported ahead of the cell sizes, and these lines rely on that order.
    EXPECT_NE(problems[0].find("outside the first cell's snap interval"), std::string::npos);
    EXPECT_NE(problems[1].find("smaller than a finger"), std::string::npos);
}

}  // namespace
