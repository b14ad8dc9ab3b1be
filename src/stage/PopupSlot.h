#pragma once
// The popup slot of a scene controller. A popup is a panel group on a UI element with an
// animation controller that has the boolean "IsOpen": opening plays "PopupArrive", remembers the
// popup's anchored position, sets "IsOpen", makes the group visible, interactable and blocking,
// moves it to (0, 0) and draws it above its sibling popups; closing (the given popup, or the one
// opened last) plays "PopupDepart", clears "IsOpen", makes it let input through (its alpha is
// left to the closing animation), moves it back to its own remembered position and stops the
// celebration particles if they play. A popup opened over another (an offer over the picker)
// stacks: the open popup is the one opened last, and once it closes the one below is the open
// one again. Closing a popup that is not open changes nothing. Every MiniGame under the popup is
// told once the popup has opened and once it has closed. Opening a popup that is already open
// brings it to the top (the open one: nothing changes).

#include <string>
#include <vector>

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
    // The popup opened last and not yet closed, or nullptr.
    Platform::PanelGroup* Current() const;
    // `popup` is open (the top one or under it).
    bool IsOpen(const Platform::PanelGroup* popup) const;

    // The popup a button passes as its argument (an object with a panel group), or nullptr.
    static Platform::PanelGroup* PopupOf(const Platform::ActionArgument& argument);

private:
    struct Entry {
        Platform::Ref<Platform::PanelGroup> popup;
        Platform::Vec2 initialPosition;  // where it rests while closed
    };
    // Forgets popups that went away.
    void Prune();

    std::string _owner;
    int _isOpen;
    std::vector<Entry> _open;  // in opening order: the open popup last
};

}  // namespace Common::MainStage
