/*
 * Runs a quiz in which each question's right answer is a category, and a category is the child
 * index of its answer button. On creation the layout is reported, the number of buttons shown is
 * clamped, and every question gets a random category and picture; before the first frame the
 * button positions are recorded. An answer locks the quiz through `checking` until the button's
 * animation has run; a wrong one only unlocks it, a right one moves on to the next question or to
 * MiniGameCompleted, which subclasses may override. The scheduled steps are dropped when the popup
 * closes.
 */
#include "quenby/minigames/ColorTest/ColorTestManager.h"

#include <algorithm>
#include <variant>

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Quenby::Popups::MiniGames::ColorTest {

using Platform::AnimationController;
using Platform::ChildOf;
using Platform::Routine;
using Platform::SceneObject;

namespace {

// Counted from 0: an answer button's third child carries the Image that shows the right or wrong
// mark.
constexpr size_t MarkChild = 2;

int ChildCountOf(const Platform::Ref<SceneObject>& holder) {
    return holder ? static_cast<int>(holder->ChildCount()) : 0;
}

// The length (seconds) of the state the object's controller is in, 0 without a controller.
double CurrentStateLength(const SceneObject* object) {
    const auto* animator = object ? object->GetComponent<AnimationController>() : nullptr;
    return animator ? animator->CurrentStateLength(0) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void ColorTestManager::OnCreated() {
    // The order matters: CheckLayout has to see answersToDisplay as the scene set it, or a value
    // out of range would go unreported. The clamp follows, and later code relies on it.
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& problem : problems)
        Platform::Log::Warning(Where() + problem);
    answersToDisplay = ClampedAnswersToDisplay();
    DrawQuestions();
}

int ColorTestManager::ClampedAnswersToDisplay() const {
    // No buttons is handled apart because std::clamp must not be given an upper bound below its
    // lower one, as 1 and 0 would be. With five buttons, 0 becomes 1 and 9 becomes 5.
    const int categories = CategoryCount();
    if (categories == 0)
        return 0;
    return std::clamp(answersToDisplay, 1, categories);
}

void ColorTestManager::DrawQuestions() {
    Platform::Random& random = GetWorld().GetRandom();
    const int questions = QuestionCount();
    const int categories = CategoryCount();
    // The list gets an entry per question even when there are no categories, so it can be indexed
    // by any valid question number.
    answersIndices.assign(static_cast<size_t>(questions), 0);
    if (categories == 0)
        return;
    const QuestionData* data = questionSprites.Get();
    for (int i = 0; i < questions; ++i) {
        // Each question draws on its own, so the same category, and even the same picture, may
        // come up more than once. tempRand and tempRand2 are scratch members that
        // SelectButtonsToDisplay overwrites as well.
        tempRand = random.Range(0, categories);
        answersIndices[static_cast<size_t>(i)] = tempRand;
        const SpriteArray* pictures = data ? data->Category(tempRand) : nullptr;
        // A category without pictures has been reported; its question keeps the scene's picture.
        if (!pictures || pictures->sprites.empty())
            continue;
        tempRand2 = random.Range(0, static_cast<int>(pictures->sprites.size()));
        if (auto* image = Question(i)->GetComponent<Platform::Image>())
            image->picture = pictures->sprites[static_cast<size_t>(tempRand2)];
    }
}

void ColorTestManager::BeforeFirstFrame() {
    // The positions of the first answersToDisplay buttons become the slots for shown buttons. They
    // must be read before SelectButtonsToDisplay runs, since it moves buttons. The clamp made on
    // creation ensures that Answer(k) exists for each k here.
    answerButtonLocalPositions.clear();
    for (int k = 0; k < answersToDisplay; ++k)
        answerButtonLocalPositions.push_back(Answer(k)->LocalPosition());
    answersToDisplayList.clear();
    currentQuestion = 0;
    // When every button is shown there is nothing to choose: the buttons stay as the scene has
    // them and answersToDisplayList stays empty. The question count is tested because
    // answersIndices[0] does not exist without questions.
    if (answersToDisplay < CategoryCount() && QuestionCount() > 0)
        SelectButtonsToDisplay(answersIndices[0]);
}

// ---------------------------------------------------------------------------------------------
// The popup

void ColorTestManager::PopupOpened() {
    // The first question waits for the length of the state that the popup's own controller is in;
    // without a controller the delay is 0.
    Schedule("PlayFirstItemAnim", CurrentStateLength(&Object()), [this] { PlayFirstItemAnim(); });
}

void ColorTestManager::PopupClosed() {
    // Drops pending steps such as the first "QuestionShow" or the move to the next question, so
    // they do not run behind a closed popup.
    CancelAllScheduled();
}

void ColorTestManager::PlayFirstItemAnim() {
    if (QuestionCount() > 0)
        PlayFromStart(Question(0), "QuestionShow");
}

// ---------------------------------------------------------------------------------------------
// Buttons

void ColorTestManager::SelectButtonsToDisplay(int rightAnswer) {
    Platform::Random& random = GetWorld().GetRandom();
    const int categories = CategoryCount();
    answersToDisplayList.clear();
    // All buttons are switched off first, so that those shown for the previous question and not
    // drawn again disappear.
    for (int i = 0; i < categories; ++i)
        Answer(i)->SetActive(false);
    auto listed = [&](int index) {
        return std::any_of(answersToDisplayList.begin(), answersToDisplayList.end(),
                           [&](const ObjectRef& b) { return b.Get() == Answer(index); });
    };
    for (int k = 0; k < answersToDisplay; ++k) {
        // answersToDisplay is at most the number of buttons, so a free one is always left.
        do {
            tempRand = random.Range(0, categories);
        } while (listed(tempRand));
        answersToDisplayList.push_back(Answer(tempRand));
    }
    // If the draw missed the right answer, it takes the slot of a random drawn button. With five
    // categories, three shown and 4 right, a draw of 0, 2, 1 and a tempRand2 of 1 give 0, 4, 1. An
    // index outside the buttons, possible in a call by name, leaves the draw as it is.
    if (!answersToDisplayList.empty() && rightAnswer >= 0 && rightAnswer < categories &&
        !listed(rightAnswer)) {
        tempRand2 = random.Range(0, static_cast<int>(answersToDisplayList.size()));
        answersToDisplayList[static_cast<size_t>(tempRand2)] = Answer(rightAnswer);
    }
    // The list order decides the slot, not the child index: in a list of 0, 4, 1, button 4 goes to
    // the second recorded position. The right answer thus has no fixed place.
    for (size_t k = 0; k < answersToDisplayList.size(); ++k) {
        SceneObject* button = answersToDisplayList[k].Get();
        if (!button)
            continue;
        button->SetActive(true);
        if (k < answerButtonLocalPositions.size())
            button->SetLocalPosition(answerButtonLocalPositions[k]);
    }
}

// Follows the slot order. The result is empty when all buttons are shown, because no selection is
// made then.
std::vector<SceneObject*> ColorTestManager::DisplayedAnswers() const {
    std::vector<SceneObject*> out;
    for (const ObjectRef& b : answersToDisplayList)
        out.push_back(b.Get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Judging

void ColorTestManager::CheckTheAnswer(int index) {
    // Taps during a running judgement are ignored, and so are those after the last question, when
    // currentQuestion equals the question count and answersIndices has no entry for it.
    if (checking || currentQuestion >= QuestionCount())
        return;
    if (index < 0 || index >= CategoryCount()) {
        Platform::Log::Warning(Where() + "CheckTheAnswer(" + std::to_string(index) +
                               ") names no answer button");
        return;
    }
    // Set only once the index has proved valid: the early returns above schedule nothing that
    // would clear it again.
    checking = true;
    SceneObject* button = Answer(index);
    auto* mark = ChildOf(button, MarkChild)
                     ? ChildOf(button, MarkChild)->GetComponent<Platform::Image>()
                     : nullptr;
    const bool right = index == answersIndices[static_cast<size_t>(currentQuestion)];
    if (right) {
        if (mark)
            mark->picture = rightAnswerImageSprite;
        AudioManager::PlayEffect("MiniGameCorrect");
        PlayFromStart(button, "CorrectAnswer");
        // The length is read after PlayFromStart, so the delay is meant to be that of the state
        // just started. NextQuestion then clears `checking`. Without a controller the delay is 0.
        Schedule("NextQuestion", CurrentStateLength(button), [this] { NextQuestion(); });
    } else {
        if (mark)
            mark->picture = wrongAnswerImageSprite;
        PlayFromStart(button, "WrongAnswer");
        AudioManager::PlayEffect("MiniGameWrong");
        Schedule("DoneChecking", CurrentStateLength(button), [this] { DoneChecking(); });
    }
}

void ColorTestManager::DoneChecking() {
    checking = false;
}

void ColorTestManager::NextQuestion() {
    const int questions = QuestionCount();
    if (currentQuestion >= questions)
        return;  // already over (a call by name after the end)
    // The old question is hidden before the index moves on, since both calls go by
    // currentQuestion. With three questions, the call at index 2 raises it to 3 and starts the
    // completion instead of showing another.
    PlayFromStart(Question(currentQuestion), "QuestionHide");
    ++currentQuestion;
    if (currentQuestion < questions) {
        if (answersToDisplay < CategoryCount())
            SelectButtonsToDisplay(answersIndices[static_cast<size_t>(currentQuestion)]);
        PlayFromStart(Question(currentQuestion), "QuestionShow");
    } else {
        StartRoutine(MiniGameCompleted());
    }
    // Unlocks only after the new buttons are in place. After the last question it does no harm, as
    // the range test in CheckTheAnswer still turns every tap away.
    checking = false;
}

Routine ColorTestManager::MiniGameCompleted() {
    // The celebration runs while the popup is still open, and the operation is counted only after
    // the close. The method is virtual, so NextQuestion starts a subclass's own ending where there
    // is one.
    Celebrate();
    co_await Platform::WaitSeconds{CelebrationSeconds};
    CloseOwnPopup();
    ReportOperation();
}

void ColorTestManager::ReportOperation() {
    // Without a stage the quiz still ends, but the finished operation is only logged as lost.
    if (Common::MainStage::TreatmentStage* stage = Stage())
        stage->NewOperationFinished();
    else
        Platform::Log::Warning(Where() + "no treatment stage, the operation is not counted");
}

// ---------------------------------------------------------------------------------------------
// Helpers

int ColorTestManager::QuestionCount() const {
    return ChildCountOf(questionsPoolHolder);
}

int ColorTestManager::CategoryCount() const {
    return ChildCountOf(answersPoolHolder);
}

SceneObject* ColorTestManager::Question(int index) const {
    return ChildOf(questionsPoolHolder.Get(), static_cast<size_t>(index));
}

SceneObject* ColorTestManager::Answer(int index) const {
    return ChildOf(answersPoolHolder.Get(), static_cast<size_t>(index));
}

void ColorTestManager::PlayFromStart(SceneObject* object, std::string_view state) {
    // An object that is missing or has no controller is passed over, so a gap in the layout costs
    // an animation but does not stop the quiz.
    if (auto* animator = object ? object->GetComponent<AnimationController>() : nullptr)
        animator->Play(state, 0, 0);
}

std::string ColorTestManager::Where() const {
    // Uses the component's type name rather than a fixed text because subclasses share these
    // warnings.
    return std::string(ComponentTypeName()) + " on \"" + Object().Path() + "\": ";
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void ColorTestManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "answersToDisplay", answersToDisplay);
    Describe(v, "questionSprites", questionSprites);
    Describe(v, "questionsPoolHolder", questionsPoolHolder);
    Describe(v, "answersPoolHolder", answersPoolHolder);
    Describe(v, "rightAnswerImageSprite", rightAnswerImageSprite);
    Describe(v, "wrongAnswerImageSprite", wrongAnswerImageSprite);
}

void ColorTestManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "CheckTheAnswer", [this](int index) { CheckTheAnswer(index); });
    Platform::Operation(v, "SelectButtonsToDisplay",
                        [this](int index) { SelectButtonsToDisplay(index); });
    Platform::Operation(v, "PlayFirstItemAnim", [this] { PlayFirstItemAnim(); });
    Platform::Operation(v, "DoneChecking", [this] { DoneChecking(); });
    Platform::Operation(v, "NextQuestion", [this] { NextQuestion(); });
    // MiniGameCompleted returns a routine, so the call by name has to start it; merely calling it
    // would not see it through its wait.
    Platform::Operation(v, "MiniGameCompleted", [this] { StartRoutine(MiniGameCompleted()); });
}

void ColorTestManager::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<AnimationController>())
        problems.push_back("the game has no AnimationController (the wait before question 0)");
    const int questions = QuestionCount();
    const int categories = CategoryCount();
    if (!questionsPoolHolder)
        problems.push_back("questionsPoolHolder is not set");
    else if (questions == 0)
        problems.push_back("questionsPoolHolder has no questions");
    // Question(i) is used without a null test because i stays below the holder's child count; the
    // loop over the answer buttons relies on the same.
    for (int i = 0; i < questions; ++i) {
        const SceneObject* q = Question(i);
        if (!q->GetComponent<Platform::Image>())
            problems.push_back("question \"" + q->Path() + "\" has no Image");
        if (!q->GetComponent<AnimationController>())
            problems.push_back("question \"" + q->Path() +
                               "\" has no AnimationController (\"QuestionShow\")");
    }
    if (!answersPoolHolder)
        problems.push_back("answersPoolHolder is not set");
    else if (categories == 0)
        problems.push_back("answersPoolHolder has no answer buttons");
    for (int k = 0; k < categories; ++k) {
        const SceneObject* b = Answer(k);
        if (!b->GetComponent<AnimationController>())
            problems.push_back("answer \"" + b->Path() +
                               "\" has no AnimationController (\"CorrectAnswer\")");
        const SceneObject* mark = ChildOf(b, MarkChild);
        if (!mark || !mark->GetComponent<Platform::Image>())
            problems.push_back("answer \"" + b->Path() + "\" has no child 2 with an Image (mark)");
    }
    // Only reports; the value itself is changed in OnCreated after this check. With no buttons the
    // range would be empty, so that case is left to the message above.
    if (categories > 0 && (answersToDisplay < 1 || answersToDisplay > categories))
        problems.push_back("answersToDisplay is " + std::to_string(answersToDisplay) +
                           ", it must be 1 to " + std::to_string(categories) + "; clamped");
    const QuestionData* data = questionSprites.Get();
    if (!data) {
        problems.push_back("questionSprites is not set");
    } else {
        // Goes by the number of answer buttons, not by the size of the picture data, since
        // DrawQuestions draws its categories from the buttons. An empty entry among the pictures
        // is reported too, because a draw could pick it.
        for (int c = 0; c < categories; ++c) {
            const SpriteArray* pictures = data->Category(c);
            if (!pictures)
                problems.push_back("questionSprites has no pictures for category " +
                                   std::to_string(c));
            else if (pictures->sprites.empty() ||
                     std::any_of(pictures->sprites.begin(), pictures->sprites.end(),
                                 [](const auto& p) { return !p; }))
                problems.push_back("questionSprites category " + std::to_string(c) +
                                   " has a missing or no picture");
        }
    }
    if (!rightAnswerImageSprite)
        problems.push_back("rightAnswerImageSprite is not set");
    if (!wrongAnswerImageSprite)
        problems.push_back("wrongAnswerImageSprite is not set");
}

}  // namespace Quenby::Popups::MiniGames::ColorTest
