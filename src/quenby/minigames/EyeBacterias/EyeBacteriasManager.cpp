/*
 * Counts down the popup's work in two nested counters and runs the timed ending when the outer one
 * reaches zero. Taps lower numberOfBacterias, and its last step feeds NewOperationCompleted, which
 * the laser also calls. That method starts MiniGameCompleted, the one path here that reports the
 * healed eye. The _completing flag links this routine with PopupOpened, so that reopening the
 * popup during the ending does not bring the close button back early. The cached references are
 * filled in BeforeFirstFrame and tested at each use, so a scene with missing parts still runs with
 * those effects left out.
 */
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"

#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "quenby/minigames/EyeBacterias/Bacteria.h"
#include "quenby/tools/MagnifyingGlass.h"
#include "stage/TreatmentStage.h"

namespace Quenby::Popups::MiniGames::EyeBacterias {

using Platform::ChildOf;
using Platform::Log;
using Platform::SceneObject;
using Quenby::MainStage::Item::MagnifyingGlass;

// Layout problems are only logged, and setup goes on with whatever was found.
void EyeBacteriasManager::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Log::Warning(Where() + p);
    _closeButton = ChildOf(&Object(), CloseButtonChild);
    _closeButtonAnimationHolder = ChildOf(_closeButton.Get(), 0);
    if (auto* button = _closeButton ? _closeButton->GetComponent<Platform::Button>() : nullptr) {
        // The listener holds a Ref and resolves it at each press, so a press that comes after the
        // manager is gone does nothing.
        Platform::Ref<EyeBacteriasManager> self = this;
        button->onClick.AddListener([self] {
            if (EyeBacteriasManager* manager = self.Get())
                manager->CloseMiniGame();
        });
    }
    _magnifyingGlass = GetWorld().FindFirst<MagnifyingGlass>(true);
    ShowCounter();
}

// CloseMiniGame switches the animation holder off, so it has to be switched on again here. During
// the ending the routine itself decides when the button returns, hence the early exit.
void EyeBacteriasManager::PopupOpened() {
    if (_completing)
        return;
    if (SceneObject* button = _closeButton.Get())
        button->SetActive(true);
    if (SceneObject* holder = _closeButtonAnimationHolder.Get())
        holder->SetActive(true);
}

// Starting from 5, four taps leave 1 and stop at the second return; the fifth reaches 0, shows the
// mark and reports one operation.
void EyeBacteriasManager::NewBacteriaDestroyed() {
    if (numberOfBacterias <= 0)
        return;  // a tap beyond the count the scene promised changes nothing
    --numberOfBacterias;
    ShowCounter();
    if (numberOfBacterias != 0)
        return;
    if (SceneObject* mark = ChildOf(itemDoneMarks.Get(), BacteriaDoneMarkChild)) {
        mark->SetActive(true);
        if (auto* animator = mark->GetComponent<Platform::AnimationController>())
            animator->Play("ItemDoneAnimation");
    }
    // Stands outside the mark's block, so the operation counts even when the mark is absent.
    NewOperationCompleted();
}

void EyeBacteriasManager::NewOperationCompleted() {
    // Once the count is 0, further calls stop here, so the ending starts a single time. With 3
    // operations it starts on the third call, whichever target that came from.
    if (totalOperationsToComplete <= 0)
        return;
    if (--totalOperationsToComplete == 0) {
        // Set before the routine starts, so PopupOpened already sees the ending in progress.
        _completing = true;
        StartRoutine(MiniGameCompleted());
    }
}

// Timeline from the last operation: the button hides at 0 s, returns at 1.5 s, and the report and
// closing follow at 4.5 s.
Platform::Routine EyeBacteriasManager::MiniGameCompleted() {
    if (SceneObject* button = _closeButton.Get())
        button->SetActive(false);
    Celebrate();
    co_await Platform::WaitSeconds{CloseButtonDelay};

    if (SceneObject* button = _closeButton.Get())
        button->SetActive(true);
    if (SceneObject* holder = _closeButtonAnimationHolder.Get())
        holder->SetActive(true);
    co_await Platform::WaitSeconds{CloseDelay};

    // Cleared before the popup closes, so a later opening shows the close button again. The
    // operation count stays at 0.
    _completing = false;
    _magnifyingGlass = GetWorld().FindFirst<MagnifyingGlass>(true);
    if (MagnifyingGlass* glass = _magnifyingGlass.Get())
        glass->EyeHealed();
    else
        Log::Warning(Where() + "no MagnifyingGlass in the scene, the healed eye is not reported");
    // Only this popup: another one opened meanwhile stays open.
    CloseOwnPopup();
}

// Neither counter is touched, so a reopened popup continues from the same numbers.
void EyeBacteriasManager::CloseMiniGame() {
    if (SceneObject* holder = _closeButtonAnimationHolder.Get())
        holder->SetActive(false);
    // This popup's own control closes this popup, whichever is open.
    if (Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld()))
        host->ClosePopup(OwnPopup());
}

void EyeBacteriasManager::ShowCounter() {
    if (Platform::TextLabel* counter = bacteriasLeftCounterText.Get())
        counter->text = std::to_string(numberOfBacterias);
}

std::string EyeBacteriasManager::Where() const {
    return "EyeBacteriasManager on \"" + Object().Path() + "\": ";
}

void EyeBacteriasManager::VisitFields(Platform::FieldVisitor& v) {
    MiniGame::VisitFields(v);
    Describe(v, "totalOperationsToComplete", totalOperationsToComplete);
    Describe(v, "itemDoneMarks", itemDoneMarks);
    Describe(v, "numberOfBacterias", numberOfBacterias);
    Describe(v, "bacteriasLeftCounterText", bacteriasLeftCounterText);
}

void EyeBacteriasManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "NewBacteriaDestroyed", [this] { NewBacteriaDestroyed(); });
    Platform::Operation(v, "NewOperationCompleted", [this] { NewOperationCompleted(); });
    Platform::Operation(v, "CloseMiniGame", [this] { CloseMiniGame(); });
}

// Looks everything up from the scene instead of using the cached references, because
// BeforeFirstFrame runs it before they are filled. The checks are independent, so one pass can
// report several problems.
void EyeBacteriasManager::CheckLayout(std::vector<std::string>& problems) const {
    const SceneObject* button = ChildOf(&Object(), CloseButtonChild);
    if (!button || !button->GetComponent<Platform::Button>())
        problems.push_back("child 5 is not a close button (a Button)");
    else if (!ChildOf(button, 0))
        problems.push_back("the close button has no child 0 (its animation)");
    const SceneObject* mark = ChildOf(itemDoneMarks.Get(), BacteriaDoneMarkChild);
    if (!itemDoneMarks)
        problems.push_back("itemDoneMarks is not set");
    else if (!mark || !mark->GetComponent<Platform::AnimationController>())
        problems.push_back("itemDoneMarks has no child 2 with an AnimationController");
    if (!bacteriasLeftCounterText)
        problems.push_back("bacteriasLeftCounterText is not set");
    if (!GetWorld().FindFirst<MagnifyingGlass>(true))
        problems.push_back("the scene has no MagnifyingGlass");
    if (!OwnPopup())
        problems.push_back("the manager is not in a popup (no PanelGroup on it or above)");
    // Counts components, not objects, anywhere below the popup. The number must match: with 4 in
    // the scene and 5 expected, the counter stops at 1 and the popup can't complete; with 6, the
    // fifth tap completes the operation and the sixth is ignored.
    size_t bacteria = 0;
    const_cast<SceneObject&>(Object()).ForEachInSubtree(
        [&](SceneObject& o) { bacteria += o.GetComponents<Bacteria>().size(); });
    if (bacteria != static_cast<size_t>(numberOfBacterias))
        problems.push_back("the popup holds " + std::to_string(bacteria) + " bacteria, " +
                           std::to_string(numberOfBacterias) + " are expected");
}

}  // namespace Quenby::Popups::MiniGames::EyeBacterias
