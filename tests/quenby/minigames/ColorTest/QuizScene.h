/*
 * Builds a ready quiz around the game type it is given: the constructor lays out categories,
 * questions and buttons, then adds the game and hands it the holders and mark pictures. A test
 * constructs the scene, calls Open, answers through Press, and reads the outcome from Mark,
 * QuestionPicture and State. The vectors are filled in creation order, so an index from the game
 * picks the matching object here.
 */
#pragma once
// A quiz popup (the colour test or the colour numbers) on the Quenby stage of the tool tests:
// N questions, M answer buttons with their marks on child 2, and M categories of pictures.
// Every animation state lasts 0.5 s.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/minigames/ColorTest/ColorTestManager.h"
#include "quenby/minigames/ColorTest/QuestionData.h"
#include "stage/ToolScene.h"

namespace Testing {

// The number of categories also sets the number of answer buttons; answersToDisplay goes to the
// game unchanged, so the two can differ.
struct QuizOptions {
    int questions = 3;
    int categories = 4;
    int picturesPerCategory = 2;
    int answersToDisplay = 4;
    // Categories from this one on get no pictures (a broken asset).
    int categoriesWithPictures = 1000;
};

template <class Game>
struct QuizScene : ToolScene {
    static constexpr double kState = 0.5;  // every state's length
    Platform::SceneObject* popup = nullptr;
    Game* game = nullptr;
    std::vector<Platform::SceneObject*> questions;
    std::vector<Platform::SceneObject*> buttons;
    std::vector<std::vector<std::shared_ptr<const Platform::Picture>>> pictures;
    // Every log line from the scene's start on.
    Platform::LogCapture log;
    // Two separate objects, neither given a path, so a test can tell the marks apart by comparing
    // pointers.
    std::shared_ptr<Platform::Picture> right = std::make_shared<Platform::Picture>();
    std::shared_ptr<Platform::Picture> wrong = std::make_shared<Platform::Picture>();

    explicit QuizScene(QuizOptions o = {}, uint64_t seed = 1)
        : ToolScene(std::vector<Platform::Vec2>{}) {
        using namespace Platform;
        using namespace Quenby::Popups::MiniGames::ColorTest;
        // Seeded before the game is added, so what it draws from the world's random numbers
        // repeats for the same seed.
        t.world.GetRandom().Seed(seed);
        audio->miniGameCorrectSound = Clip("MiniGameCorrect");
        audio->miniGameWrongSound = Clip("MiniGameWrong");
        audio->bigParticleSound = Clip("BigParticle");
        popup = &Popup(*canvas, "Quiz", {3000, 0});
        SceneObject& object = t.Make("Game", &t.Make("Frame", popup));
        AddController(object, {});

        SceneObject& data = t.Make("Data", &object);
        auto& questionData = data.AddComponent<QuestionData>();
        for (int c = 0; c < o.categories; ++c) {
            SceneObject& categoryObject = t.Make("Category" + std::to_string(c), &data);
            auto& category = categoryObject.AddComponent<SpriteArray>();
            // Added even when the category gets no pictures, so pictures[c] stays in step with the
            // category number.
            pictures.emplace_back();
            // With 4 categories and categoriesWithPictures at 2, categories 0 and 1 get c0p0,
            // c0p1, c1p0 and c1p1, and the loop ends at once for 2 and 3.
            for (int p = 0; c < o.categoriesWithPictures && p < o.picturesPerCategory; ++p) {
                auto picture = std::make_shared<Picture>();
                picture->path = "c" + std::to_string(c) + "p" + std::to_string(p);
                pictures.back().push_back(picture);
            }
            category.sprites = pictures.back();
            questionData.questions.push_back(&category);
        }
        SceneObject& questionHolder = t.Make("Questions", &object);
        for (int i = 0; i < o.questions; ++i) {
            SceneObject& q = t.Make("Question" + std::to_string(i), &questionHolder);
            q.AddComponent<Image>();
            AddController(q, {"QuestionShow", "QuestionHide"});
            questions.push_back(&q);
        }
        SceneObject& answerHolder = t.Make("Answers", &object);
        for (int k = 0; k < o.categories; ++k) {
            SceneObject& b = t.Make("Answer" + std::to_string(k), &answerHolder);
            b.SetLocalPosition({100.0f * k, -300, 0});
            AddController(b, {"CorrectAnswer", "WrongAnswer"});
            // Made ahead of the mark, so that the mark becomes child 2, where Mark() looks for it.
            t.Make("Sparkles", &b);
            t.Make("Halo", &b);
            SceneObject& mark = t.Make("Mark", &b);
            mark.AddComponent<Image>();
            buttons.push_back(&b);
        }
        game = &object.AddComponent<Game>();
        game->answersToDisplay = o.answersToDisplay;
        game->questionSprites = &questionData;
        game->questionsPoolHolder = &questionHolder;
        game->answersPoolHolder = &answerHolder;
        game->rightAnswerImageSprite = right;
        game->wrongAnswerImageSprite = wrong;
        t.Frames(2);
        Events();  // from here on
    }

    void Open() { stage->OpenPopup(Group(popup)); }
    int RightAnswer() const { return game->AnswersIndices()[game->CurrentQuestion()]; }
    // The button after the right one, wrapping round: of 4 buttons, right 3 gives 0. It needs two
    // buttons or more, as a single one would be the right answer itself.
    int WrongAnswer() const { return (RightAnswer() + 1) % static_cast<int>(buttons.size()); }
    // Presses and waits for the judgement to end.
    void Press(int index) {
        game->CheckTheAnswer(index);
        // Two frames more than the state's length, so the wait ends past the judgement and not on
        // its last frame.
        t.Seconds(kState + 2 * kFrame);
    }
    const std::shared_ptr<const Platform::Picture>& Mark(int index) const {
        return buttons[index]->Child(2)->template GetComponent<Platform::Image>()->picture;
    }
    const std::shared_ptr<const Platform::Picture>& QuestionPicture(int index) const {
        return questions[index]->template GetComponent<Platform::Image>()->picture;
    }
    // The object must carry an AnimationController, as the questions, the buttons and the game's
    // object do.
    static std::string State(Platform::SceneObject* o) {
        return o->GetComponent<Platform::AnimationController>()->CurrentStateName(0);
    }
};

}  // namespace Testing
