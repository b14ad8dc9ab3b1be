/*
 * One remembered choice links separate calls here: a press stores the plaster in _pickedPlaster,
 * and a later UnlockPickedPlaster reads it back. A press on an unlocked plaster takes the picture
 * from its button, closes the picker and starts the plaster tool's routine, while a press on a
 * locked one opens the offer, whose accept control asks the ads manager for a reward. The selected
 * game decides where the plasters are looked for and must match the stage's game before a picture
 * is applied. A press tests the lock objects, not the stored list, so ShowUnlockedPlasters has to
 * copy the list onto them beforehand.
 */
#include "quenby/tools/PlasterDialogManager.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/PlasterTool.h"
#include "stage/TreatmentStage.h"
#include "state/GameManager.h"

namespace Quenby::Popups::PlasterDialog {

using Platform::ChildOf;
using Platform::Log;
using Platform::SceneObject;

namespace {

// Without a GameManager the answer falls back to Pellan, for which FindPlastersHolder has no case,
// so the picker then finds no holder.
Common::Game SelectedGame() {
    const Quenby::GameManager* state = Quenby::GameManager::Instance.Get();
    return state ? state->SelectedGameToPlay() : Common::Game::Pellan;
}

}  // namespace

void PlasterDialogManager::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Log::Warning(Where() + p);
    // The holder is looked up once and kept; ShowUnlockedPlasters reads the kept reference and so
    // has to come second.
    _plastersHolder = FindPlastersHolder();
    ShowUnlockedPlasters();
}

// An opening that comes before the first frame finds no holder yet and changes nothing;
// BeforeFirstFrame then does the showing.
void PlasterDialogManager::PopupOpened() {
    ShowUnlockedPlasters();
}

SceneObject* PlasterDialogManager::FindPlastersHolder() const {
    // The lookup goes by child position alone, so reordering the picker's children in the scene
    // makes it return another object.
    switch (SelectedGame()) {
        case Common::Game::Quenby:
            return ChildOf(ChildOf(&Object(), 2), 1);
        case Common::Game::Tavrel:
            return ChildOf(ChildOf(&Object(), 0), 3);
        default:
            return nullptr;
    }
}

void PlasterDialogManager::ShowUnlockedPlasters() {
    SceneObject* holder = _plastersHolder.Get();
    const Quenby::GameManager* state = Quenby::GameManager::Instance.Get();
    // With no holder, no GameManager or no list, the locks stay as they are.
    if (!holder || !state || !state->unlockedPlasterIndexes)
        return;
    const auto& unlocked = *state->unlockedPlasterIndexes;
    for (size_t i = 0; i < holder->ChildCount(); ++i) {
        // Locks are only hidden here, never shown again. With five plasters and the list {0, 3},
        // plasters 0 and 3 lose their locks and 1, 2 and 4 keep the state they have; a stored 7
        // matches no plaster and has no effect.
        if (std::find(unlocked.begin(), unlocked.end(), static_cast<int>(i)) == unlocked.end())
            continue;
        if (SceneObject* lock = holder->Child(i)->FindChild(LockName))
            lock->SetActive(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Picking

void PlasterDialogManager::PlasterPicked(SceneObject& plaster) {
    // Stored before any check, so UnlockPickedPlaster acts on the plaster pressed last, even if
    // that press led to nothing.
    _pickedPlaster = plaster;
    Common::MainStage::TreatmentStage* stage = Stage();
    if (!stage || stage->StageGame() != SelectedGame()) {
        Log::Warning(Where() + "the selected game has no stage, the plaster is not applied");
        return;
    }
    const SceneObject* lock = plaster.FindChild(LockName);
    // A plaster without a lock child counts as unlocked, just like one whose lock has been hidden.
    if (!lock || !lock->ActiveSelf()) {
        const SceneObject* image = plaster.FindChild(ImageName);
        const auto* picture = image ? image->GetComponent<Platform::Image>() : nullptr;
        if (!picture) {
            Log::Warning(Where() + "plaster \"" + plaster.Path() + "\" has no \"Image\"");
            return;
        }
        PatchSewedWoundWithPickedPlaster(picture->picture);
        return;
    }
    // Locked: the offer opens over the picker, which stays open underneath.
    if (stage->CurrentlyOpenPopup() != watchAdForPlasterDialog.Get())
        _offerOpenedAt = GetWorld().Time();
    // Pressing again while the offer holds the popup slot leaves _offerOpenedAt alone, so repeated
    // presses do not prolong the wait in WatchAdToUnlockPlaster.
    stage->OpenPopup(watchAdForPlasterDialog.Get());
}

void PlasterDialogManager::PatchSewedWoundWithPickedPlaster(
    std::shared_ptr<const Platform::Picture> plasterSprite) {
    Common::MainStage::TreatmentStage* stage = Stage();
    // Checked again because this method is public and can be called without going through
    // PlasterPicked.
    if (!stage || stage->StageGame() != SelectedGame())
        return;
    // Closing comes before the search for the tool, so the picker goes away even when no tool is
    // found.
    CloseShowingPicker(*stage);
    // Two pointers to the same object: the interface is needed for the call, the component for
    // tying the routine to the tool's life. The first component that offers PlasterTool wins.
    Platform::Component* tool = nullptr;
    Common::MainStage::Item::Base::PlasterTool* plaster = nullptr;
    if (SceneObject* item = plasterItem.Get())
        for (const auto& component : item->Components())
            if ((plaster =
                     dynamic_cast<Common::MainStage::Item::Base::PlasterTool*>(component.get()))) {
                tool = component.get();
                break;
            }
    if (!plaster) {
        Log::Warning(Where() + "plasterItem has no plaster tool, nothing is applied");
        return;
    }
    // Run by the picker; it stops if the tool goes.
    StartRoutine(plaster->ApplyPickedPlaster(std::move(plasterSprite)), tool);
}

// Asks for the popup host without comparing games, so closing works whichever game is selected.
void PlasterDialogManager::ClosePicker() {
    if (Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld()))
        CloseShowingPicker(*host);
}

// The popup's interactable flag serves as the sign that the picker is open, so callers need not
// check for themselves.
void PlasterDialogManager::CloseShowingPicker(Common::MainStage::PopupHost& host) {
    // Closed already: a second close would play its sound again. Closed by name, so that an
    // offer or notice over it stays as it is.
    if (Platform::PanelGroup* own = OwnPopup(); own && own->interactable)
        host.ClosePopup(own);
}

// ---------------------------------------------------------------------------------------------
// Unlocking

void PlasterDialogManager::WatchAdToUnlockPlaster() {
    // With the offer opened at 10.0 s, a tap at 10.3 s is ignored and one at 10.5 s goes through.
    // A negative start time skips the test.
    if (_offerOpenedAt >= 0 && GetWorld().Time() - _offerOpenedAt < kOfferArrival)
        return;
    // The offer's own control: the offer closes, the picker stays.
    if (Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld()))
        host->ClosePopup(watchAdForPlasterDialog.Get());
    Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get();
    if (!ads) {
        Log::Warning(Where() + "no AdsManager, no video is shown");
        return;
    }
    // The request names only the kind of reward; which plaster it is for stays in _pickedPlaster
    // until UnlockPickedPlaster runs.
    ads->ShowVideoReward(Enums::RewardType::Plaster);
}

void PlasterDialogManager::UnlockPickedPlaster() {
    SceneObject* plaster = _pickedPlaster.Get();
    if (!plaster) {
        Log::Warning(Where() + "UnlockPickedPlaster without a picked plaster, nothing is unlocked");
        return;
    }
    // The lock is hidden whether or not the unlock can be stored; without a GameManager the change
    // lives only in the scene.
    if (SceneObject* lock = plaster->FindChild(LockName))
        lock->SetActive(false);
    // The sibling index must count the same way as i in ShowUnlockedPlasters, since the stored
    // number is compared with it later. Reordering the plasters in the scene would hand stored
    // unlocks to different plasters.
    if (Quenby::GameManager* state = Quenby::GameManager::Instance.Get())
        state->NewPlasterUnlocked(plaster->SiblingIndex());
    else
        Log::Warning(Where() + "no GameManager, the unlock is not stored");
}

// ---------------------------------------------------------------------------------------------
// Scene interface

std::string PlasterDialogManager::Where() const {
    return "PlasterDialogManager on \"" + Object().Path() + "\": ";
}

void PlasterDialogManager::VisitFields(Platform::FieldVisitor& v) {
    MiniGame::VisitFields(v);
    Describe(v, "plasterItem", plasterItem);
    Describe(v, "watchAdForPlasterDialog", watchAdForPlasterDialog);
}

void PlasterDialogManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "WatchAdToUnlockPlaster", [this] { WatchAdToUnlockPlaster(); });
    Platform::Operation(v, "UnlockPickedPlaster", [this] { UnlockPickedPlaster(); });
    Platform::Operation(v, "ClosePicker", [this] { ClosePicker(); });
}

void PlasterDialogManager::CheckLayout(std::vector<std::string>& problems) const {
    if (!plasterItem)
        problems.push_back("plasterItem is not set");
    if (!watchAdForPlasterDialog)
        problems.push_back("watchAdForPlasterDialog is not set");
    if (!OwnPopup())
        problems.push_back("the picker is not a popup (no PanelGroup on it or above)");
    // Looked up afresh because BeforeFirstFrame runs this check before it sets _plastersHolder.
    const SceneObject* holder = FindPlastersHolder();
    if (!holder) {
        if (SelectedGame() == Common::Game::Tavrel)
            problems.push_back("no plasters holder (child 3 of child 0)");
        else if (SelectedGame() == Common::Game::Quenby)
            problems.push_back("no plasters holder (child 1 of child 2)");
        return;
    }
    for (size_t i = 0; i < holder->ChildCount(); ++i) {
        const SceneObject* plaster = holder->Child(i);
        const SceneObject* image = plaster->FindChild(ImageName);
        if (!image || !image->GetComponent<Platform::Image>())
            problems.push_back("plaster \"" + plaster->Name() + "\" has no child \"Image\"");
        if (!plaster->FindChild(LockName))
            problems.push_back("plaster \"" + plaster->Name() + "\" has no child \"LockImage\"");
    }
}

}  // namespace Quenby::Popups::PlasterDialog
