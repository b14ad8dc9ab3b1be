/*
 * Runs the number quiz through the scene shared with the colour test, checking answers, button
 * count and the timing of the end. A wrong answer keeps the question, a right one moves on, and
 * the last one closes the popup before the operation is counted.
 */
#include <gtest/gtest.h>

#include "quenby/minigames/ColorNumbers/ColorNumbersManager.h"
#include "quenby/minigames/ColorTest/QuizScene.h"

namespace {

using Quenby::Popups::MiniGames::ColorNumbers::ColorNumbersManager;
using Scene = Testing::QuizScene<ColorNumbersManager>;
using Testing::kFrame;

TEST(ColorNumbersManager, PlaysAsTheColourTestWithFewerButtons) {
    Scene s({.questions = 3, .categories = 5, .answersToDisplay = 3});
    s.Open();
    s.t.Seconds(0.6);
    EXPECT_EQ(Scene::State(s.questions[0]), "QuestionShow");
    s.Press(s.WrongAnswer());
    EXPECT_EQ(s.game->CurrentQuestion(), 0);
    s.Press(s.RightAnswer());
    EXPECT_EQ(s.game->CurrentQuestion(), 1);
    // Three answers are shown although there are five categories to choose from.
    EXPECT_EQ(s.game->DisplayedAnswers().size(), 3u);
}

TEST(ColorNumbersManager, TheLastRightAnswerClosesFirstAndCountsThreeSecondsLater) {
    Scene s({.questions = 2});
    s.Open();
    s.t.Seconds(0.6);
    s.Press(s.RightAnswer());
    // The second of two questions, so this right answer ends the game.
    s.game->CheckTheAnswer(s.RightAnswer());
    s.Events();
    s.t.Seconds(Scene::kState + 2 * kFrame);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_EQ(s.Events({"once"}),
              (std::vector<std::string>{"once:PopupDepart", "once:BigParticle"}));
    EXPECT_TRUE(s.particles->IsPlaying()) << "the celebration plays over the stage";
    EXPECT_EQ(s.Operations(), 0);
    // The wait above already ran about two frames past the closing, so this ends just short of 3 s
    // and the next four frames pass it.
    s.t.Seconds(3 - 4 * kFrame);
    EXPECT_EQ(s.Operations(), 0);
    s.t.Seconds(4 * kFrame);
    EXPECT_EQ(s.Operations(), 1);
    s.t.Seconds(5);
    EXPECT_EQ(s.Operations(), 1);
}

}  // namespace
