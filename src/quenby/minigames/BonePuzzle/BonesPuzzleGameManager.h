#pragma once
// The bone puzzle on the X-ray popup: the player drags each broken piece onto its place. With
// every piece placed the stage celebrates, the bones on the X-ray's icon show mended, and the
// close button stays off for 2 s. Closing the popup hands the X-ray back: finished when the
// puzzle was solved, for another try when it was not. Each opening puts every piece back where it
// started, 0.2 s after the popup opened.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/MiniGame.h"

namespace Quenby::Popups::MiniGames::BonePuzzle {

class BonesPuzzleGameManager : public Common::MainStage::MiniGame {
    CLINIC_COMPONENT(BonesPuzzleGameManager)
public:
    // The movable pieces; one placement each solves the puzzle.
    std::vector<Platform::Ref<Platform::SceneObject>> boneParts;
    Platform::Ref<Platform::Button> closeButton;
    // The X-ray tool (Rendgen).
    Platform::Ref<Platform::SceneObject> rendgenItem;

private:
    int _numberOfBonesPlaced = 0;
    bool _allBonesArePlaced = false;
    // Holder of the mended-bone images on the X-ray's icon.
    Platform::Ref<Platform::SceneObject> _bonesInRendgenIconHolder;

public:
    static constexpr double ResetDelay = 0.2;
    static constexpr double CelebrationSeconds = 2;

    // A piece snapped into its place.
    void NewBonePlaced();
    // The close button: closes the popup and hands the X-ray back.
    void CloseMiniGame();
    // Shows the mended bones on the X-ray's icon.
    void FixBrokenBonesOnRendgenIcon();
    Platform::Routine ResetGameData();
    Platform::Routine MiniGameCompleted();

    int NumberOfBonesPlaced() const { return _numberOfBonesPlaced; }
    bool AllBonesArePlaced() const { return _allBonesArePlaced; }
    // The holder on the X-ray's icon: child 0, 0, 2, 0, 0, 0 down from rendgenItem.
    Platform::SceneObject* FindIconHolder() const;

    // Each opening: the reset.
    void PopupOpened() override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "CloseMiniGame", "NewBonePlaced".
    void VisitOperations(Platform::OperationVisitor& v) override;
    // The pieces (each with a place of its index), the close button, the X-ray and its icon.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Attaches CloseMiniGame to the close button and finds the icon's holder.
    void BeforeFirstFrame() override;
};

}  // namespace Quenby::Popups::MiniGames::BonePuzzle
