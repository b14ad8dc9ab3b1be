/*
 * Keeps the state of the sight test: which glass is right, how many have been found, and what the
 * board shows. A glass that reaches the eyes calls DisableEyeGlassesMovements and SetBoardImage,
 * and later, once judged, EnableEyeGlassesMovements with either EyeglassFounded or WrongItem. A
 * right glass leads to a new draw or, when enough are found, to the completion routine, which
 * tells the tester and closes the popup. The count decides what is still allowed: once it reaches
 * the needed number, the delayed release of the glasses does nothing.
 */
#include "quenby/minigames/CheckVisualAcuity/CheckVisualAcuityManager.h"

#include <cstdlib>
#include <variant>

#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "quenby/minigames/CheckVisualAcuity/EyeGlass.h"
#include "quenby/tools/VisualAcuityTester.h"
#include "stage/ItemDrag.h"

namespace Quenby::Popups::MiniGames::CheckVisualAcuity {

using Common::MainStage::Item::Base::ItemDrag;
using Platform::AnimationController;
using Platform::Routine;
using Platform::SceneObject;

// The parameter's id is looked up once for the class, and EyeglassFounded uses it instead of the
// name.
const int CheckVisualAcuityManager::Counter = AnimationController::NameToId("Counter");

namespace {
constexpr int WrongItemLayer = 1;
}

void CheckVisualAcuityManager::OnCreated() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& problem : problems)
        Platform::Log::Warning(Where() + problem);
}

// ---------------------------------------------------------------------------------------------
// Glasses

int CheckVisualAcuityManager::GlassCount() const {
    return eyeGlassesHolder ? static_cast<int>(eyeGlassesHolder->ChildCount()) : 0;
}

EyeGlass* CheckVisualAcuityManager::Glass(int index) const {
    SceneObject* glass = Platform::ChildOf(eyeGlassesHolder.Get(), static_cast<size_t>(index));
    return glass ? glass->GetComponent<EyeGlass>() : nullptr;
}

// Children of the holder without an ItemDrag are passed over, and without a holder nothing is
// called. The template is defined in this source file, so only code here can use it with new
// callbacks.
template <class F>
void CheckVisualAcuityManager::ForEachGlassDrag(F f) const {
    SceneObject* holder = eyeGlassesHolder.Get();
    if (!holder)
        return;
    for (const auto& glass : holder->Children())
        if (ItemDrag* drag = glass->GetComponent<ItemDrag>())
            f(*drag);
}

// Clearing isHoldingItem ends a drag still under way, and with returnToStartPosition off the glass
// stays on the eyes while it is judged. EyeglassFounded turns returnToStartPosition on again when
// more glasses are to be found.
void CheckVisualAcuityManager::DisableEyeGlassesMovements() {
    ForEachGlassDrag([](ItemDrag& drag) {
        drag.SetEnabled(false);
        drag.returnToStartPosition = false;
        drag.isHoldingItem = false;
    });
}

Routine CheckVisualAcuityManager::EnableEyeGlassesMovements(double delay) {
    // Completion is tested after the wait, not before: EyeGlass starts this routine just ahead of
    // the judgement, so only afterwards does the count include the glass being judged.
    co_await Platform::WaitSeconds{delay};
    // A complete test keeps its glasses still: another glass on the eyes would count again.
    if (IsComplete())
        co_return;
    ForEachGlassDrag([](ItemDrag& drag) {
        drag.SetEnabled(true);
        drag.ReleaseHoldingItem();
    });
}

// ---------------------------------------------------------------------------------------------
// The board and the judgement

void CheckVisualAcuityManager::ShowBoard(int entry) {
    // An entry out of range leaves the present picture on the board. The negative case is tested
    // on its own, before the cast to an unsigned size.
    if (entry < 0 || static_cast<size_t>(entry) >= boardSprites.size()) {
        Platform::Log::Warning(Where() + "no board picture " + std::to_string(entry));
        return;
    }
    if (Platform::Image* board = boardImage.Get())
        board->picture = boardSprites[static_cast<size_t>(entry)];
}

// The entry is the distance between the two indices: with glass 1 right, glass 3 gives |1 - 3| = 2
// and glass 1 itself gives 0. This is also where _mainAnimator is found, so EyeglassFounded or
// WrongItem called before any SetBoardImage goes without its animation.
void CheckVisualAcuityManager::SetBoardImage(int itemIndex) {
    ShowBoard(std::abs(_correctItemIndex - itemIndex));
    SceneObject* first = Object().ChildOrNone(0);
    _mainAnimator = first ? first->GetComponent<AnimationController>() : nullptr;
}

void CheckVisualAcuityManager::EyeglassFounded() {
    // The count goes up first because everything after it depends on the new value. With 2 needed,
    // the first right glass makes it 1 and schedules another draw; the second makes it 2, so
    // IsComplete holds and the completion starts.
    ++eyeglassesFounded;
    if (eyeglassesFounded < eyeglassesNeededToBeFound) {
        ForEachGlassDrag([](ItemDrag& drag) {
            drag.SetEnabled(true);
            drag.returnToStartPosition = true;
        });
        Schedule("SetNewCorrectItemIndex", NewCorrectItemDelay,
                 [this] { SetNewCorrectItemIndex(); });
        AudioManager::PlayEffect("MiniGameCorrect");
    } else {
        StartRoutine(MiniGameCompleted());
    }
    if (AnimationController* main = _mainAnimator.Get()) {
        // Takes away the "WrongItem" layer that an earlier wrong glass may have left at full
        // weight; this and the counter are set for the last right glass too.
        main->SetLayerWeight(WrongItemLayer, 0);
        main->SetInteger(Counter, eyeglassesFounded);
    }
}

void CheckVisualAcuityManager::WrongItem() {
    Platform::Log::Info("Wrong item");
    AudioManager::PlayEffect("MiniGameWrong");
    if (AnimationController* main = _mainAnimator.Get()) {
        // The layer gets its full weight before the state is played on it, and keeps that weight
        // until a right glass sets it back to 0.
        main->SetLayerWeight(WrongItemLayer, 1);
        main->Play("WrongItem", WrongItemLayer, 0);
    }
}

void CheckVisualAcuityManager::SetNewCorrectItemIndex() {
    const int glasses = GlassCount();
    if (glasses == 0)
        return;
    _correctItemIndex = GetWorld().GetRandom().Range(0, glasses);
    // Entry 0 is kept for the right glass sitting on the eyes, hence the + 1: with three glasses
    // the draw gives 0 to 2 and the board shows entry 1 to 3.
    ShowBoard(_correctItemIndex + 1);
}

Routine CheckVisualAcuityManager::MiniGameCompleted() {
    Celebrate();
    co_await Platform::WaitSeconds{CelebrationSeconds};
    // The tester is told before the popup closes. If it is missing, a warning is logged and the
    // popup closes all the same.
    SceneObject* item = visualAcuityTesterItem.Get();
    auto* tester =
        item ? item->GetComponent<Quenby::MainStage::Item::VisualAcuityTester>() : nullptr;
    if (tester)
        tester->AllEyeGlassesFound();
    else
        Platform::Log::Warning(Where() + "no VisualAcuityTester to tell, the operation is lost");
    CloseOwnPopup();
}

// ---------------------------------------------------------------------------------------------
// Scene interface

std::string CheckVisualAcuityManager::Where() const {
    return "CheckVisualAcuityManager on \"" + Object().Path() + "\": ";
}

void CheckVisualAcuityManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "visualAcuityTesterItem", visualAcuityTesterItem);
    Describe(v, "eyeGlassesHolder", eyeGlassesHolder);
    Describe(v, "eyeglassesNeededToBeFound", eyeglassesNeededToBeFound);
    Describe(v, "eyeglassesFounded", eyeglassesFounded);
    Describe(v, "boardImage", boardImage);
    Describe(v, "boardSprites", boardSprites);
}

void CheckVisualAcuityManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "SetBoardImage", [this](int index) { SetBoardImage(index); });
    Platform::Operation(v, "EyeglassFounded", [this] { EyeglassFounded(); });
    Platform::Operation(v, "WrongItem", [this] { WrongItem(); });
    Platform::Operation(v, "SetNewCorrectItemIndex", [this] { SetNewCorrectItemIndex(); });
    Platform::Operation(v, "DisableEyeGlassesMovements", [this] { DisableEyeGlassesMovements(); });
}

void CheckVisualAcuityManager::CheckLayout(std::vector<std::string>& problems) const {
    const SceneObject* item = visualAcuityTesterItem.Get();
    if (!item)
        problems.push_back("visualAcuityTesterItem is not set");
    else if (!item->GetComponent<Quenby::MainStage::Item::VisualAcuityTester>())
        problems.push_back("visualAcuityTesterItem has no VisualAcuityTester");
    const int glasses = GlassCount();
    if (!eyeGlassesHolder)
        problems.push_back("eyeGlassesHolder is not set");
    else if (glasses == 0)
        problems.push_back("eyeGlassesHolder has no glasses");
    for (int i = 0; i < glasses; ++i) {
        const SceneObject* glass = eyeGlassesHolder->Children()[static_cast<size_t>(i)].get();
        if (!glass->GetComponent<EyeGlass>() || !glass->GetComponent<ItemDrag>())
            problems.push_back("glass \"" + glass->Path() + "\" needs an EyeGlass and an ItemDrag");
    }
    // One picture more than there are glasses, since SetNewCorrectItemIndex shows entry index + 1:
    // four glasses reach entry 4, which takes five pictures.
    if (boardSprites.size() < static_cast<size_t>(glasses) + 1)
        problems.push_back("boardSprites has " + std::to_string(boardSprites.size()) +
                           " pictures, " + std::to_string(glasses + 1) + " are needed");
    if (!boardImage)
        problems.push_back("boardImage is not set");
    const SceneObject* first = Object().ChildOrNone(0);
    const auto* main = first ? first->GetComponent<AnimationController>() : nullptr;
    if (!main)
        problems.push_back("the popup has no child 0 with an AnimationController (\"Counter\")");
    else if (main->controller && main->LayerCount() < 2)
        problems.push_back("the controller of the popup's child 0 has no layer 1 (\"WrongItem\")");
    if (eyeglassesNeededToBeFound < 1)
        problems.push_back("eyeglassesNeededToBeFound is " +
                           std::to_string(eyeglassesNeededToBeFound) + ", at least 1 is needed");
}

}  // namespace Quenby::Popups::MiniGames::CheckVisualAcuity
