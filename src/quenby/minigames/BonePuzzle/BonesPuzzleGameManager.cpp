/*
 * Runs the bone puzzle from opening to hand-back. Each opening starts a delayed reset that clears
 * the count and puts the pieces back; from then on each NewBonePlaced call raises the count until
 * it equals the size of boneParts, which starts the completion routine. That routine sets the
 * solved flag only after its pause, and CloseMiniGame passes the flag to the Rendgen, so the close
 * button has to stay off in between.
 */
#include "quenby/minigames/BonePuzzle/BonesPuzzleGameManager.h"

#include <set>

#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "quenby/minigames/BonePuzzle/BonePart.h"
#include "quenby/tools/Rendgen.h"

namespace Quenby::Popups::MiniGames::BonePuzzle {

using Platform::ChildOf;
using Platform::Routine;
using Platform::SceneObject;

void BonesPuzzleGameManager::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("BonesPuzzleGameManager on \"" + Object().Path() + "\": " + p);
    if (Platform::Button* button = closeButton.Get()) {
        // The listener holds a Ref instead of a bare this and tests it at each click, so a click
        // that comes after the manager is gone does nothing.
        Platform::Ref<BonesPuzzleGameManager> self = this;
        button->onClick.AddListener([self] {
            if (BonesPuzzleGameManager* manager = self.Get())
                manager->CloseMiniGame();
        });
    }
    _bonesInRendgenIconHolder = FindIconHolder();
}

SceneObject* BonesPuzzleGameManager::FindIconHolder() const {
    SceneObject* o = rendgenItem.Get();
    // Each index counts among the children of the object reached just before, so reordering
    // children on this path leads to another object.
    for (size_t index : {0, 0, 2, 0, 0, 0})
        o = ChildOf(o, index);
    return o;
}

void BonesPuzzleGameManager::PopupOpened() {
    StartRoutine(ResetGameData());
}

Routine BonesPuzzleGameManager::ResetGameData() {
    co_await Platform::WaitSeconds{ResetDelay};
    // The count is cleared after the wait, in the same step as the pieces go back, so the two
    // agree.
    _numberOfBonesPlaced = 0;
    // Every piece fully back, matched ones included: a puzzle left half done can be solved again.
    for (const auto& piece : boneParts)
        if (BonePart* bone = piece ? piece->GetComponent<BonePart>() : nullptr)
            bone->PutBack();
}

// Expects one call per piece. With three entries in boneParts the third call starts the
// completion; the test is for equality, so a fourth call does not start it again.
void BonesPuzzleGameManager::NewBonePlaced() {
    ++_numberOfBonesPlaced;
    if (_numberOfBonesPlaced == static_cast<int>(boneParts.size()))
        StartRoutine(MiniGameCompleted());
}

// The close button is off during the pause because _allBonesArePlaced is set only at the end: a
// close before that would hand the X-ray back as unfinished.
Routine BonesPuzzleGameManager::MiniGameCompleted() {
    Celebrate();
    if (Platform::Button* button = closeButton.Get())
        button->interactable = false;
    FixBrokenBonesOnRendgenIcon();
    co_await Platform::WaitSeconds{CelebrationSeconds};

    if (Platform::Button* button = closeButton.Get())
        button->interactable = true;
    _allBonesArePlaced = true;
}

void BonesPuzzleGameManager::FixBrokenBonesOnRendgenIcon() {
    SceneObject* holder = _bonesInRendgenIconHolder.Get();
    if (!holder)
        return;
    for (size_t i = 0; i < holder->ChildCount(); ++i)
        holder->ChildOrNone(i)->SetActive(true);
}

void BonesPuzzleGameManager::CloseMiniGame() {
    // A second close, or one while another popup is up, hands nothing back.
    if (!IsOwnPopupOpen())
        return;
    CloseOwnPopup();
    // The popup is already closed at this point, so without a Rendgen the only trace is the
    // warning.
    auto* rendgen =
        rendgenItem ? rendgenItem->GetComponent<Quenby::MainStage::Item::Rendgen>() : nullptr;
    if (!rendgen) {
        Platform::Log::Warning("BonesPuzzleGameManager: no Rendgen to hand back to");
        return;
    }
    StartRoutine(rendgen->RendgenOperationsFinished(_allBonesArePlaced), rendgen);
}

void BonesPuzzleGameManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "boneParts", boneParts);
    Describe(v, "closeButton", closeButton);
    Describe(v, "rendgenItem", rendgenItem);
}

void BonesPuzzleGameManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "CloseMiniGame", [this] { CloseMiniGame(); });
    Platform::Operation(v, "NewBonePlaced", [this] { NewBonePlaced(); });
}

void BonesPuzzleGameManager::CheckLayout(std::vector<std::string>& problems) const {
    if (boneParts.empty())
        problems.push_back("boneParts is empty: the puzzle is solved by nothing");
    // Places are gathered first, then each piece is looked up: with places 0, 1 and 2, a piece of
    // boneIndex 3 is reported. Two places sharing an index count as one here.
    std::set<int> places;
    for (const BonePart* bone : GetWorld().FindAll<BonePart>(true))
        if (!bone->part)
            places.insert(bone->boneIndex);
    for (size_t i = 0; i < boneParts.size(); ++i) {
        const SceneObject* piece = boneParts[i].Get();
        const BonePart* bone = piece ? piece->GetComponent<BonePart>() : nullptr;
        if (!bone || !bone->part)
            problems.push_back("boneParts[" + std::to_string(i) + "] is not a piece (BonePart)");
        else if (!places.count(bone->boneIndex))
            problems.push_back("no place has the boneIndex " + std::to_string(bone->boneIndex) +
                               " of boneParts[" + std::to_string(i) + "]");
    }
    if (!closeButton)
        problems.push_back("closeButton is not set");
    if (!rendgenItem || !rendgenItem->GetComponent<Quenby::MainStage::Item::Rendgen>())
        problems.push_back("rendgenItem is not set or has no Rendgen");
    else if (!FindIconHolder())
        problems.push_back("the X-ray has no child 0/0/2/0/0/0 (the mended bones' holder)");
}

}  // namespace Quenby::Popups::MiniGames::BonePuzzle
