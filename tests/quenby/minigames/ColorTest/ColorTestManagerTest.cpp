/*
 * Plays quiz rounds against the game and checks the drawn questions, the judging of presses, the
 * visible buttons and the closing. A test builds a Scene, opens the popup, lets 0.6 s pass so that
 * the first question is up, then presses by answer index. A press starts a judgement of one
 * animation state, 0.5 s, and further presses are dropped meanwhile, so time has to advance
 * between presses. A question's drawn category is also the index of its right button, which tells
 * the tests what to press. Reading the events empties them, so a test reads once beforehand to see
 * just what follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "quenby/minigames/ColorTest/ColorTestManager.h"
#include "quenby/minigames/ColorTest/QuizScene.h"

namespace {

using Quenby::Popups::MiniGames::ColorTest::ColorTestManager;
using Scene = Testing::QuizScene<ColorTestManager>;
using Testing::kFrame;

TEST(ColorTestManager, EachQuestionShowsAPictureOfItsDrawnCategory) {
    std::set<int> categoriesSeen;
    // Six seeds of five questions make 30 draws, enough for the four categories to turn up. The
    // draws are finished when the constructor returns, so the popup is never opened here.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Scene s({.questions = 5}, seed);
        ASSERT_EQ(s.game->AnswersIndices().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            int c = s.game->AnswersIndices()[i];
            ASSERT_TRUE(c >= 0 && c < 4) << c;
            categoriesSeen.insert(c);
            const auto& mine = s.pictures[c];
            EXPECT_NE(std::find(mine.begin(), mine.end(), s.QuestionPicture(i)), mine.end());
        }
    }
    EXPECT_EQ(categoriesSeen.size(), 4u) << "every category is drawn now and then";
}

TEST(ColorTestManager, AFirstQuestionWaitsForTheGamesOwnStateAfterEachOpening) {
    Scene s;
    s.Open();
    EXPECT_EQ(Scene::State(s.questions[0]), "Idle");
    // The wait is one state length: two frames short of 0.5 s the question is still idle, and
    // three frames later, one frame past it, it shows.
    s.t.Seconds(Scene::kState - 2 * kFrame);
    EXPECT_EQ(Scene::State(s.questions[0]), "Idle");
    s.t.Seconds(3 * kFrame);
    EXPECT_EQ(Scene::State(s.questions[0]), "QuestionShow");

    // A wrong press judged while the popup closes: the follow-up is cancelled, the press stays
    // pending.
    s.game->CheckTheAnswer(s.WrongAnswer());
    s.stage->ClosePopup(nullptr);
    // One second is twice the length of a judgement, so a follow-up that survived the close would
    // have cleared Checking() by now.
    s.t.Seconds(1);
    EXPECT_TRUE(s.game->Checking());
}

TEST(ColorTestManager, AWrongPressIsMarkedAndTheSameQuestionWaitsForTheRightOne) {
    Scene s;
    s.Open();
    s.t.Seconds(0.6);
    // Drops the events of the opening, so that the comparison below sees the wrong press alone.
    s.Events();
    int wrong = s.WrongAnswer();
    s.game->CheckTheAnswer(wrong);
    s.game->CheckTheAnswer(s.RightAnswer());  // while judging: ignored
    EXPECT_EQ(s.Mark(wrong), s.wrong);
    EXPECT_EQ(Scene::State(s.buttons[wrong]), "WrongAnswer");
    EXPECT_EQ(s.Events({"once", "anim:Correct", "anim:Wrong"}),
              (std::vector<std::string>{"anim:WrongAnswer", "once:MiniGameWrong"}));
    s.t.Seconds(Scene::kState + 2 * kFrame);
    EXPECT_FALSE(s.game->Checking());
    // Press() waits out each judgement, so these count as three separate mistakes, and the
    // question index still stays at 0.
    for (int i = 0; i < 3; ++i)
        s.Press(wrong);  // as often as the child likes
    EXPECT_EQ(s.game->CurrentQuestion(), 0);

    int right = s.RightAnswer();
    s.game->CheckTheAnswer(right);
    EXPECT_EQ(s.Mark(right), s.right);
    EXPECT_EQ(Scene::State(s.buttons[right]), "CorrectAnswer");
    EXPECT_EQ(s.game->CurrentQuestion(), 0) << "the next question waits for the animation";
    s.t.Seconds(Scene::kState + 2 * kFrame);
    EXPECT_EQ(s.game->CurrentQuestion(), 1);
    EXPECT_EQ(Scene::State(s.questions[0]), "QuestionHide");
    EXPECT_EQ(Scene::State(s.questions[1]), "QuestionShow");
}

TEST(ColorTestManager, WithEveryButtonShownNoneIsHiddenOrMoved) {
    Scene s;
    s.Open();
    s.t.Seconds(0.6);
    // The third press ends the game. RightAnswer() must not be read after it, because the current
    // index is then 3, one past the last drawn answer.
    for (int q = 0; q < 3; ++q) {
        s.Press(s.RightAnswer());
        for (size_t k = 0; k < s.buttons.size(); ++k) {
            EXPECT_TRUE(s.buttons[k]->ActiveSelf());
            EXPECT_EQ(s.buttons[k]->LocalPosition(), (Platform::Vec3{100.0f * k, -300, 0}));
        }
    }
}

TEST(ColorTestManager, FewerButtonsAreDistinctHoldTheRightOneAndStandInTheFirstSlots) {
    // With one button shown it must be the right one; with two or three, the wrong ones beside it
    // may not repeat. Eight seeds vary which wrong ones are drawn.
    for (int shown : {1, 2, 3}) {
        for (uint64_t seed = 1; seed <= 8; ++seed) {
            Scene s({.questions = 4, .answersToDisplay = shown}, seed);
            s.Open();
            s.t.Seconds(0.6);
            for (int q = 0; q < 4; ++q) {
                std::vector<Platform::SceneObject*> list = s.game->DisplayedAnswers();
                ASSERT_EQ(list.size(), static_cast<size_t>(shown));
                std::set<Platform::SceneObject*> distinct(list.begin(), list.end());
                EXPECT_EQ(distinct.size(), list.size());
                EXPECT_TRUE(distinct.count(s.buttons[s.RightAnswer()])) << shown << " " << seed;
                // The slot follows the order in the displayed list, not the button's own index:
                // the k-th displayed button stands at x 100 * k, where button k was built.
                for (size_t k = 0; k < list.size(); ++k)
                    EXPECT_EQ(list[k]->LocalPosition(), (Platform::Vec3{100.0f * k, -300, 0}));
                // Counted over the whole button row, since a correct list would not reveal a
                // surplus button left visible.
                int active = 0;
                for (auto* b : s.buttons)
                    active += b->ActiveSelf();
                EXPECT_EQ(active, shown);
                s.Press(s.RightAnswer());
            }
        }
    }
}

TEST(ColorTestManager, TheLastRightAnswerCelebratesThenClosesThreeSecondsLaterAndCountsOnce) {
    Scene s;
    s.Open();
    s.t.Seconds(0.6);
    s.Press(s.RightAnswer());
    s.Press(s.RightAnswer());
    // Pressed without the wait, so that the events of the press can be dropped before the
    // follow-up brings the celebration.
    s.game->CheckTheAnswer(s.RightAnswer());
    s.Events();
    s.t.Seconds(Scene::kState + 2 * kFrame);
    EXPECT_EQ(s.game->CurrentQuestion(), 3);
    EXPECT_EQ(s.Events({"once"}), std::vector<std::string>{"once:BigParticle"});
    EXPECT_TRUE(s.particles->IsPlaying());
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), Scene::Group(s.popup));
    s.game->CheckTheAnswer(0);  // over: ignored
    EXPECT_EQ(s.Events({"once"}), std::vector<std::string>{});

    // The celebration began at most two frames ago, so 3 s less four frames still falls short of
    // the close, and the four frames added below carry the clock past it.
    s.t.Seconds(3 - 4 * kFrame);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), Scene::Group(s.popup));
    EXPECT_EQ(s.Operations(), 0);
    s.t.Seconds(4 * kFrame);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_EQ(s.Events({"once"}), std::vector<std::string>{"once:PopupDepart"});
    EXPECT_FALSE(s.particles->IsPlaying()) << "the close stops the celebration";
    EXPECT_EQ(s.Operations(), 1);
    // Nothing may count the operation again once the popup is closed.
    s.t.Seconds(5);
    EXPECT_EQ(s.Operations(), 1);
}

// A scene value out of range no longer reads past the buttons or loops for ever.
TEST(ColorTestManager, AnswersToDisplayOutOfRangeIsClampedWithAWarning) {
    // The scene has four buttons, so the range is 1 to 4; the last case lies on the upper bound
    // and must pass without a warning.
    const struct { int given, used; } cases[] = {{0, 1}, {-3, 1}, {9, 4}, {4, 4}};
    for (const auto& c : cases) {
        Scene s({.answersToDisplay = c.given});
        // The scene's log capture exists before its constructor body runs, so a warning from the
        // first frames is already in it.
        const bool warned = s.log.Contains(Platform::LogLevel::Warning, "answersToDisplay is");
        EXPECT_EQ(warned, c.given != c.used) << c.given;
        EXPECT_EQ(s.game->answersToDisplay, c.used) << c.given;
        s.Open();
        s.t.Seconds(0.6);
        // Moves on to the second question, so the count below covers buttons chosen again after
        // the clamp.
        s.Press(s.RightAnswer());
        int active = 0;
        for (auto* b : s.buttons)
            active += b->ActiveSelf();
        EXPECT_EQ(active, c.used) << c.given;
    }
}

TEST(ColorTestManager, MissingPicturesAndQuestionsAreReportedAndNothingIsReadPastAList) {
    {
        // Categories 2 and 3 of the four have no pictures, which gives one problem for each, in
        // category order.
        Scene s({.questions = 6, .categoriesWithPictures = 2});
        std::vector<std::string> problems;
        s.game->CheckLayout(problems);
        ASSERT_EQ(problems.size(), 2u);
        EXPECT_NE(problems[0].find("category 2"), std::string::npos) << problems[0];
        // A question drawn from an empty category keeps a null picture. Whether one is drawn
        // depends on the seed, hence the condition.
        for (int i = 0; i < 6; ++i) {
            if (s.game->AnswersIndices()[i] >= 2) {
                EXPECT_EQ(s.QuestionPicture(i), nullptr);
            }
        }
        s.Open();
        s.t.Seconds(0.6);
        for (int i = 0; i < 6; ++i)
            s.Press(s.RightAnswer());
        EXPECT_EQ(s.game->CurrentQuestion(), 6) << "still playable";
    }
    {
        Scene s({.questions = 0});
        std::vector<std::string> problems;
        s.game->CheckLayout(problems);
        EXPECT_EQ(problems, std::vector<std::string>{"questionsPoolHolder has no questions"});
        s.Open();
        s.t.Seconds(1);
        // A plain 0 is pressed because RightAnswer() has no entry to read without questions. The
        // press must not leave the game stuck in judging.
        s.game->CheckTheAnswer(0);
        s.t.Seconds(1);
        EXPECT_FALSE(s.game->Checking());
    }
}

}  // namespace
