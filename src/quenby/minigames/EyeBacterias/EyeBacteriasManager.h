#pragma once
// The bacteria cleaning, the popup the magnifying glass opens over one eye. Three kinds of
// targets are cleared, each counting as one operation of the popup: the bacteria, tapped one by
// one with a counter of those left; the spots the laser shrinks; the spots the sprinkler fades.
// After the third the popup celebrates, shows its close button, tells the glass that this eye is
// healed and closes itself 4.5 s later. Closing it earlier keeps its progress and reports nothing.
//
// Layout: the manager sits on the popup; its child 5 is the close button, whose child 0 holds
// the button's animation. The bacteria and the two tools sit two levels below the popup.

#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/MiniGame.h"

namespace Quenby::MainStage::Item {
class MagnifyingGlass;
}

namespace Quenby::Popups::MiniGames::EyeBacterias {

class EyeBacteriasManager : public Common::MainStage::MiniGame {
    CLINIC_COMPONENT(EyeBacteriasManager)
public:
    // Operations still to do in this popup: the bacteria, the laser, the sprinkler.
    int totalOperationsToComplete = 3;
    // Holder of the popup's done marks; its child 2 marks the bacteria ("ItemDoneAnimation").
    Platform::Ref<Platform::SceneObject> itemDoneMarks;
    // Bacteria still to tap, shown in bacteriasLeftCounterText.
    int numberOfBacterias = 5;
    Platform::Ref<Platform::TextLabel> bacteriasLeftCounterText;

private:
    Platform::Ref<Platform::SceneObject> _closeButton;
    Platform::Ref<Platform::SceneObject> _closeButtonAnimationHolder;
    Platform::Ref<Quenby::MainStage::Item::MagnifyingGlass> _magnifyingGlass;
    bool _completing = false;

public:
    static constexpr size_t CloseButtonChild = 5;
    static constexpr size_t BacteriaDoneMarkChild = 2;
    // After the third operation: the close button shows again, then the popup closes.
    static constexpr double CloseButtonDelay = 1.5;
    static constexpr double CloseDelay = 3;

    // A bacterium was tapped: one fewer on the counter; the last one is one operation.
    void NewBacteriaDestroyed();
    // One of the three operations is done; the third completes the popup.
    void NewOperationCompleted();
    // The close button: the popup closes, nothing is reported and nothing is reset.
    void CloseMiniGame();
    // The completion: celebration, the close button back after 1.5 s, the eye reported and the
    // popup closed 3 s later. A routine of the manager.
    Platform::Routine MiniGameCompleted();

    // The close button is ready again each time the popup opens (unless it is completing).
    void PopupOpened() override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "NewBacteriaDestroyed", "NewOperationCompleted", "CloseMiniGame".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;

private:
    std::string Where() const;
    void ShowCounter();
};

}  // namespace Quenby::Popups::MiniGames::EyeBacterias
