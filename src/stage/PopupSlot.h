#pragma once
// The one popup slot of a scene controller. A popup is a panel group on a UI element with an
// animation controller that has the boolean "IsOpen": opening plays "PopupArrive", remembers the
// popup's anchored position, sets "IsOpen", makes the group visible, interactable and blocking, and
// moves it to (0, 0); closing (the given popup, or the one opened last) plays "PopupDepart", clears
// "IsOpen", makes it let input through (its alpha is left to the closing animation), moves it back
// to the remembered position and stops the celebration particles if they play. Opening a second
// popup takes the slot: the first one's position is forgotten. Every MiniGame under the popup is
// told once the popup has opened and once it has closed. Opening the popup that is already
// the open one changes nothing (its resting place stays remembered).

#include <string>

#include "platform/core/Particles.h"
#include "platform/core/Ui.h"

namespace Common::MainStage {

class PopupSlot {
public:
    // `owner` names the controller in warnings; `isOpen` is the identifier of the popups'
    // boolean animation parameter "IsOpen".
    PopupSlot(std::string owner, int isOpen) : _owner(std::move(owner)), _isOpen(isOpen) {}

    void Open(Platform::PanelGroup* popup);
    void Close(Platform::PanelGroup* popup, Platform::ParticleEffect* successParticles);
    // The popup opened last and not yet closed (none after a close).
    Platform::PanelGroup* Current() const { return _currentlyOpenPopup.Get(); }
    Platform::Vec2 InitialPosition() const { return _initialPopupPosition; }

    // The popup a button passes as its argument (an object with a panel group), or nullptr.
    static Platform::PanelGroup* PopupOf(const Platform::ActionArgument& argument);

private:
    std::string _owner;
    int _isOpen;
    Platform::Ref<Platform::PanelGroup> _currentlyOpenPopup;
    Platform::Vec2 _initialPopupPosition{};
};

}  // namespace Common::MainStage
