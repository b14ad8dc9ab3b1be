#pragma once
// The plaster picker, a popup with a row of decorative plasters, for the plaster tool of either
// game's stage. Picking an unlocked plaster closes the picker and has the stage's plaster tool
// apply it; picking a locked one (its "LockImage" shown) offers a rewarded video in a dialog
// over the picker, and a rewarded view unlocks that plaster for good for the current game.
//
// A plaster of the picker is a button with a PlasterPopupItem, a child "Image" (its picture) and
// a child "LockImage"; its number is its place among the plasters, which is what the game's
// unlock list stores. The plasters are the children of child 1 of the picker's child 2 on a
// Quenby stage, of child 3 of its child 0 on a Tavrel stage.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Ui.h"
#include "stage/MiniGame.h"
#include "stage/PlasterPicker.h"
#include "stage/PopupHost.h"

namespace Common::MainStage {
class PopupHost;
}

namespace Quenby::Popups::PlasterDialog {

class PlasterDialogManager : public Common::MainStage::MiniGame,
                             public Common::MainStage::PlasterPicker {
    CLINIC_COMPONENT(PlasterDialogManager)
public:
    // The plaster tool of this stage (its component offers PlasterTool).
    Platform::Ref<Platform::SceneObject> plasterItem;
    // The dialog offering a rewarded video for a locked plaster.
    Platform::Ref<Platform::PanelGroup> watchAdForPlasterDialog;

private:
    Platform::Ref<Platform::SceneObject> _plastersHolder;
    Platform::Ref<Platform::SceneObject> _pickedPlaster;
    double _offerOpenedAt = -1;  // world time in seconds; -1 before the first offer

public:
    static constexpr std::string_view LockName = "LockImage";
    static constexpr std::string_view ImageName = "Image";
    // The length of a popup's opening animation ("open" in popup.anim.json), in seconds.
    static constexpr double kOfferArrival = 0.4;

    // A plaster button was pressed: applied when unlocked, the video offer when locked.
    void PlasterPicked(Platform::SceneObject& plaster);
    // Closes the picker and has the stage's plaster tool apply the picture.
    void PatchSewedWoundWithPickedPlaster(std::shared_ptr<const Platform::Picture> plasterSprite);
    // The offer's accept button: the offer closes and the rewarded video is asked for. A tap
    // while the offer is still arriving (kOfferArrival seconds) is ignored: the button lies
    // where the locked plaster was, and a quick second tap on it was not a choice.
    void WatchAdToUnlockPlaster();
    // After a rewarded view: the picked plaster loses its lock and the unlock is stored. Without
    // a picked plaster nothing is unlocked.
    void UnlockPickedPlaster() override;
    // The picker's close button: closes the picker while it shows, even when the video offer or
    // the notice opened over it has taken the stage's popup slot meanwhile.
    void ClosePicker();

    Platform::SceneObject* PlastersHolder() const { return _plastersHolder.Get(); }
    Platform::SceneObject* PickedPlaster() const { return _pickedPlaster.Get(); }

    // The stored unlocks are shown again at each opening.
    void PopupOpened() override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "WatchAdToUnlockPlaster", "UnlockPickedPlaster", "ClosePicker".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;

private:
    // Closes the picker on the stage unless it is closed already.
    void CloseShowingPicker(Common::MainStage::PopupHost& host);
    // The holder of the plasters for the selected game, or nullptr.
    Platform::SceneObject* FindPlastersHolder() const;
    // Hides the lock of every plaster whose number the game's unlock list holds.
    void ShowUnlockedPlasters();
    std::string Where() const;
};

}  // namespace Quenby::Popups::PlasterDialog
