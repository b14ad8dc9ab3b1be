/*
 * Plays the sight test popup by setting glasses straight onto the eyes, without a pointer.
 * AcuityScene builds the frame, board, eyes, three glasses and the tester tool, then opens the
 * popup and discards the events so far. A test puts a glass on, waits for the judgement that
 * follows its animation, and checks the board, sounds, counter and dragging. PutOn and
 * AfterJudgement belong together in that order, and the waits around them are counted in frames to
 * hit each delay closely.
 */
#include <gtest/gtest.h>

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "quenby/minigames/CheckVisualAcuity/CheckVisualAcuityManager.h"
#include "quenby/minigames/CheckVisualAcuity/EyeGlass.h"
#include "quenby/tools/VisualAcuityTester.h"
#include "stage/ToolScene.h"

namespace {

using namespace Quenby::Popups::MiniGames::CheckVisualAcuity;
using Platform::SceneObject;
using Quenby::MainStage::Item::VisualAcuityTester;
using Testing::kFrame;

// The popup's child 0: "Counter" on layer 0, "WrongItem" on layer 1.
std::shared_ptr<const Platform::AnimationControllerAsset> FrameController() {
    // The made asset is copied because a second layer has to be added to it.
    auto asset = std::make_shared<Platform::AnimationControllerAsset>(
        *Testing::MakeController({}, {{"Counter", Platform::AnimParameterType::Int, 0}}));
    Platform::AnimLayer wrong;
    wrong.name = "Wrong";
    // The layer starts without weight and in "Calm", so it stays unseen until a wrong glass raises
    // its weight to 1.
    wrong.defaultWeight = 0;
    wrong.defaultState = "Calm";
    wrong.states = {{"Calm", "", 1}, {"WrongItem", "Idle", 1}};
    asset->layers.push_back(wrong);
    return asset;
}

struct AcuityScene : Testing::ToolScene {
    // Seconds the "ItemOnTarget" animation is taken to last; the judgement comes when it has
    // ended.
    static constexpr double kOnTarget = 0.5;
    SceneObject* popup = nullptr;
    SceneObject* eyes = nullptr;
    CheckVisualAcuityManager* game = nullptr;
    VisualAcuityTester* tester = nullptr;
    Platform::AnimationController* frame = nullptr;
    Platform::Image* board = nullptr;
    std::vector<EyeGlass*> glasses;
    std::vector<std::shared_ptr<const Platform::Picture>> boards;
    // A member, so it is already capturing when the constructor's body runs.
    Platform::LogCapture log;

    explicit AcuityScene(int boardPictures = 4) {
        using namespace Platform;
        audio->miniGameCorrectSound = Clip("MiniGameCorrect");
        audio->miniGameWrongSound = Clip("MiniGameWrong");
        audio->bigParticleSound = Clip("BigParticle");
        popup = &Popup(*canvas, "SightTest", {3000, 0});
        SceneObject& frameObject = t.Make("Frame", popup);
        frame = &frameObject.AddComponent<AnimationController>();
        frame->controller = FrameController();
        board = &t.Make("Board", &frameObject).AddComponent<Image>();
        eyes = &t.Make("Eyes", &frameObject);
        // The eyes are 500 units above the row of glasses, far more than the contact areas reach,
        // so no glass touches them at the start.
        eyes->SetLocalPosition({300, 200, 0});
        eyes->AddComponent<ContactArea>().size = {200, 110};
        SceneObject& holder = t.Make("Glasses", &frameObject);
        holder.SetLocalPosition({0, -300, 0});
        for (int i = 0; i < 3; ++i) {
            SceneObject& g = t.Make("Glass" + std::to_string(i), &holder);
            // The homes are at x -300, 0 and 300.
            g.SetLocalPosition({-300.0f + 300 * i, 0, 0});
            g.AddComponent<Image>();
            auto& drag = g.AddComponent<Common::MainStage::Item::Base::ItemDrag>();
            drag.draggingSpeed = 20;
            drag.returnToStartPosition = true;
            g.AddComponent<ContactArea>().size = {100, 60};
            Testing::AddController(g, {"ItemOnTarget"});
            auto& glass = g.AddComponent<EyeGlass>();
            glass.eyeToPlaceGlass = eyes;
            glasses.push_back(&glass);
        }
        // The pictures are empty; the tests only compare which object the board holds.
        for (int i = 0; i < boardPictures; ++i)
            boards.push_back(std::make_shared<Picture>());
        tester = &MakeTool<VisualAcuityTester>(0, {}, [&](VisualAcuityTester& tool) {
            Controller(tool.Object().Child(0))->controller =
                Testing::MakeController({"RendgenActive"});
        });
        // Added after the glasses and the tester it refers to, and given its fields before the
        // first frame runs.
        game = &popup->AddComponent<CheckVisualAcuityManager>();
        game->visualAcuityTesterItem = &tester->Object();
        game->eyeGlassesHolder = &holder;
        game->boardImage = board;
        game->boardSprites = boards;
        t.Frames(2);
        stage->OpenPopup(Group(popup));
        t.Frames(30);  // the tester parked, the popup open
        Events();
    }

    Common::MainStage::Item::Base::ItemDrag& Drag(int glass) const {
        return *glasses[glass]->GetComponent<Common::MainStage::Item::Base::ItemDrag>();
    }
    // Puts the glass onto the eyes (the contact path without the pointer).
    void PutOn(int glass, SceneObject* target = nullptr) {
        // Without a target the glass goes to its own eyes.
        Platform::Vec3 p = (target ? target : eyes)->Position();
        // Set down slightly off centre on purpose, so that a glass found exactly on the eyes must
        // have been moved there by the game.
        glasses[glass]->Object().SetPosition({p.x + 15, p.y - 10, 0});
        t.Frames(2);
    }
    bool AnyDragEnabled() const {
        for (int i = 0; i < 3; ++i)
            if (Drag(i).Enabled())
                return true;
        return false;
    }
    // Meant to follow PutOn: the length of the animation and two frames more, so the judgement has
    // certainly been made.
    void AfterJudgement() { t.Seconds(kOnTarget + 2 * kFrame); }
};

TEST(CheckVisualAcuity, AGlassOnTheEyesFreezesEveryGlassShowsItsBoardAndIsJudgedAfterItsAnimation) {
    AcuityScene s;
    s.PutOn(2);
    EXPECT_EQ(s.glasses[2]->Object().Position(), s.eyes->Position()) << "exactly on the eyes";
    EXPECT_FALSE(s.AnyDragEnabled());
    // The board shows how far the glass is from the right one: glass 2 with 0 right gives picture
    // 2, and glass 1 further down gives picture 1.
    EXPECT_EQ(s.board->picture, s.boards[2]) << "two places from the right glass (0)";
    EXPECT_EQ(s.Events({"anim:"}), std::vector<std::string>{"anim:ItemOnTarget"});
    // With the two frames spent in PutOn this stops about two frames before the animation ends;
    // the four frames added next step over the end.
    s.t.Seconds(AcuityScene::kOnTarget - 4 * kFrame);
    EXPECT_FALSE(s.log.Contains("Wrong item")) << "judged only when ItemOnTarget has ended";
    s.t.Seconds(4 * kFrame);
    EXPECT_EQ(s.Events({"log:Wrong", "once:", "anim:"}),
              (std::vector<std::string>{"log:Wrong item", "once:MiniGameWrong", "anim:WrongItem"}));
    EXPECT_EQ(s.frame->GetLayerWeight(1), 1);
    EXPECT_EQ(s.frame->CurrentStateName(1), "WrongItem");
    EXPECT_EQ(s.game->eyeglassesFounded, 0);

    // The glasses stay frozen while the wrong answer is shown, and are free again within the next
    // second.
    EXPECT_FALSE(s.AnyDragEnabled());
    s.t.Seconds(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s.Drag(i).Enabled() && s.Drag(i).returnToStartPosition) << i;
    s.t.Seconds(2);
    EXPECT_EQ(s.glasses[2]->Object().LocalPosition().XY(), (Platform::Vec2{300, 0})) << "home";

    // Any number of tries; the same glass stays the right one.
    s.PutOn(1);
    EXPECT_EQ(s.board->picture, s.boards[1]);
    s.AfterJudgement();
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:MiniGameWrong"});
    EXPECT_EQ(s.game->GetCorrectItemIndex(), 0);
}

TEST(CheckVisualAcuity, ARightGlassCountsAndTwoSecondsLaterANewRightGlassShowsItsBoard) {
    AcuityScene s;
    s.PutOn(0);
    EXPECT_EQ(s.board->picture, s.boards[0]) << "the right glass sees sharp";
    s.AfterJudgement();
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:MiniGameCorrect"});
    EXPECT_EQ(s.game->eyeglassesFounded, 1);
    EXPECT_EQ(s.frame->GetInteger("Counter"), 1);
    EXPECT_EQ(s.frame->GetLayerWeight(1), 0);
    EXPECT_TRUE(s.AnyDragEnabled()) << "draggable at once";
    // AfterJudgement already ran slightly past the judgement, so five frames less than 2 s is
    // still just before the change and five more are just after it.
    s.t.Seconds(2 - 5 * kFrame);
    EXPECT_EQ(s.board->picture, s.boards[0]);
    s.t.Seconds(5 * kFrame);
    // With no glass judged yet for the new round the board is one place off. The right index goes
    // up to 2, so this reaches picture 3, which is why four are needed.
    EXPECT_EQ(s.board->picture, s.boards[s.game->GetCorrectItemIndex() + 1]);
}

TEST(CheckVisualAcuity, TheLastRightGlassCelebratesTellsTheTesterAndTheGlassesStayStill) {
    AcuityScene s;
    s.PutOn(0);
    s.AfterJudgement();
    // Long enough for the 2 s change to the next right glass, whose index is therefore read only
    // afterwards.
    s.t.Seconds(3);
    const int right = s.game->GetCorrectItemIndex();
    s.Events();
    s.PutOn(right);
    s.AfterJudgement();
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:BigParticle"})
        << "no MiniGameCorrect for the last one";
    EXPECT_TRUE(s.particles->IsPlaying());
    EXPECT_EQ(s.frame->GetInteger("Counter"), 2);

    // Once complete the glasses stay where they are: no glass can count a third time.
    s.t.Seconds(1.5);
    EXPECT_FALSE(s.AnyDragEnabled());
    // Picks a glass other than the right one: 1 gives 2, and 2 wraps round to 0.
    s.PutOn((right + 1) % 3, s.glasses[right] ? s.eyes : nullptr);
    s.AfterJudgement();
    EXPECT_EQ(s.Events({"once:", "log:Wrong"}), std::vector<std::string>{});

    // The popup is still open a little over 2 s after the last judgement, and must be closed 1.5 s
    // later.
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), Testing::StageScene::Group(s.popup));
    s.t.Seconds(1.5);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_TRUE(s.DragOf(*s.tester).returnToStartPosition) << "the tester goes home";
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
    // A long further wait shows that the operation is not counted a second time.
    s.t.Seconds(5);
    EXPECT_EQ(s.Operations(), 1);
}

TEST(CheckVisualAcuity, ContactsWithAnythingButItsOwnEyesAreIgnored) {
    AcuityScene s;
    SceneObject& other = s.t.Make("Other", s.canvas);
    // Well away from the eyes, so the glass touches this area alone.
    other.SetPosition({-500, 300, 0});
    other.AddComponent<Platform::ContactArea>().size = {200, 200};
    s.t.Frames(1);
    s.PutOn(0, &other);
    s.AfterJudgement();
    EXPECT_TRUE(s.AnyDragEnabled());
    EXPECT_EQ(s.Events({"once:", "anim:ItemOnTarget"}), std::vector<std::string>{});
}

TEST(CheckVisualAcuity, TooFewBoardPicturesAreReportedAndNoneIsReadPastTheList) {
    AcuityScene s(2);
    std::vector<std::string> problems;
    // CheckLayout adds its findings to the list; exactly one is expected, so the rest of the scene
    // is complete.
    s.game->CheckLayout(problems);
    EXPECT_EQ(problems, std::vector<std::string>{"boardSprites has 2 pictures, 4 are needed"});
    s.PutOn(2);  // two places away: no such board
    // The board is emptied rather than left with the picture it had before.
    EXPECT_EQ(s.board->picture, nullptr);
    EXPECT_TRUE(s.log.Contains(Platform::LogLevel::Warning, "no board picture 2"));
    s.AfterJudgement();
    EXPECT_EQ(s.Events({"once:"}), std::vector<std::string>{"once:MiniGameWrong"}) << "played on";
}

}  // namespace
