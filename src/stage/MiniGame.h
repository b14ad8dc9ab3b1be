#pragma once
// The base of a game that lives in a popup: the mini-games, the sewing popup, the plaster picker.
// A popup stays active while it is closed (the stage only moves and fades it), so a game does not
// start when it is enabled: the popup slot tells every MiniGame under a popup when that popup
// opens and when it closes. A game's "when enabled" steps go in PopupOpened (a fresh start at
// every opening, its reset included) and its "when disabled" steps in PopupClosed.
//
// The base also holds what every such game does at its end: the stage's celebration with
// "BigParticle", and closing its own popup, now or after a delay, without ever closing another
// popup that has been opened meanwhile.

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"

namespace Common::MainStage {

class TreatmentStage;

class MiniGame : public Platform::Component {
public:
    // Each time the popup that holds this game has opened (after it moved into view).
    virtual void PopupOpened() {}
    // Each time that popup has closed.
    virtual void PopupClosed() {}

    // The popup this game lives in: the nearest panel group from its object up, or nullptr.
    Platform::PanelGroup* OwnPopup() const;
    // The popup is the one open on its scene controller.
    bool IsOwnPopupOpen() const;

protected:
    // The active scene's treatment stage, or nullptr (a warning once per call site is the
    // caller's business).
    TreatmentStage* Stage() const;
    // Starts the stage's celebration particles and plays "BigParticle".
    void Celebrate();
    // Starts the stage's celebration particles only.
    void StartSuccessParticles();
    // Closes this game's popup if it is still the open one; another popup stays as it is.
    void CloseOwnPopup();
    // Waits `seconds` of game time, then CloseOwnPopup. Start it on this game: StartRoutine.
    Platform::Routine CloseOwnPopupAfter(double seconds);
};

}  // namespace Common::MainStage
