#pragma once
// The colour test: a quiz popup that the Quenby stage opens itself. One question picture shows
// at a time over a row of answer buttons; the child presses the button that belongs to the
// picture. A wrong press is marked and may be corrected, a right one moves on; after the last
// picture the popup celebrates, closes 3 s later and counts one operation on the stage.
//
// Layout: `questionsPoolHolder` has one child per question, in play order (an Image whose
// picture is set here, and a controller with "QuestionShow" and "QuestionHide");
// `answersPoolHolder` has one button per answer category (child index = category; a controller
// with "CorrectAnswer" and "WrongAnswer"; the answer mark's Image on its child 2), each pressing
// CheckTheAnswer with its own index. The manager's own controller: the length of its current
// state delays the first question after the popup opens.
//
// Questions are drawn once, when the scene is created; nothing resets the game.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "quenby/minigames/ColorTest/QuestionData.h"
#include "stage/MiniGame.h"

namespace Quenby::Popups::MiniGames::ColorTest {

class ColorTestManager : public Common::MainStage::MiniGame {
    CLINIC_COMPONENT(ColorTestManager)
public:
    using ObjectRef = Platform::Ref<Platform::SceneObject>;

    // Answer buttons shown for each question: 1 to the number of categories (clamped, with a
    // warning); with all of them the buttons stay where the scene put them.
    int answersToDisplay = 0;
    Platform::Ref<QuestionData> questionSprites;

private:
    // The slots: where the first answersToDisplay buttons stand in the scene.
    std::vector<Platform::Vec3> answerButtonLocalPositions;

public:
    ObjectRef questionsPoolHolder;
    ObjectRef answersPoolHolder;
    std::shared_ptr<const Platform::Picture> rightAnswerImageSprite;
    std::shared_ptr<const Platform::Picture> wrongAnswerImageSprite;

private:
    // The buttons shown for the current question, in slot order.
    std::vector<ObjectRef> answersToDisplayList;
    // For each question, the category (= button) of its right answer.
    std::vector<int> answersIndices;
    // The question on screen; the number of questions once all are answered.
    int currentQuestion = 0;
    int tempRand = 0;
    int tempRand2 = 0;
    // An answer is being judged: presses wait.
    bool checking = false;

public:
    // After the last right answer, before the popup closes and the operation is counted.
    static constexpr double CelebrationSeconds = 3;

    // The button at child `index` of the answer holder was pressed.
    void CheckTheAnswer(int index);
    // Shows question 0.
    void PlayFirstItemAnim();
    // The judged answer was wrong: the same question may be answered again.
    void DoneChecking();
    // The judged answer was right: on to the next question, or the end.
    void NextQuestion();
    // Shows answersToDisplay distinct buttons, `rightAnswer` among them, in the slots.
    void SelectButtonsToDisplay(int rightAnswer);
    // The end: celebration and close, then the operation (the order is the game's own).
    virtual Platform::Routine MiniGameCompleted();

    // The popup opened: question 0 shows after the own controller's current state.
    void PopupOpened() override;
    // The popup closed: pending follow-ups are cancelled.
    void PopupClosed() override;

    int QuestionCount() const;
    int CategoryCount() const;
    int CurrentQuestion() const { return currentQuestion; }
    bool Checking() const { return checking; }
    // The right category of each question (transient, do not store).
    const std::vector<int>& AnswersIndices() const { return answersIndices; }
    // The buttons of the current question in slot order, and the slot positions.
    std::vector<Platform::SceneObject*> DisplayedAnswers() const;
    const std::vector<Platform::Vec3>& SlotPositions() const { return answerButtonLocalPositions; }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "CheckTheAnswer" (int), "PlayFirstItemAnim", "DoneChecking", "NextQuestion",
    // "SelectButtonsToDisplay" (int), "MiniGameCompleted".
    void VisitOperations(Platform::OperationVisitor& v) override;
    // The holders and their children, the question pictures, answersToDisplay.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Reports the layout, then draws the questions.
    void OnCreated() override;
    // Takes the slots and shows the buttons of question 0.
    void BeforeFirstFrame() override;

    // "Type on \"path\": ", the start of every message about this game.
    std::string Where() const;
    // Counts one operation on the stage (a warning when there is none).
    void ReportOperation();

private:
    void DrawQuestions();
    int ClampedAnswersToDisplay() const;
    Platform::SceneObject* Question(int index) const;
    Platform::SceneObject* Answer(int index) const;
    static void PlayFromStart(Platform::SceneObject* object, std::string_view state);
};

}  // namespace Quenby::Popups::MiniGames::ColorTest
