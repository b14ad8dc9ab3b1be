#pragma once
// What tools, mini-games and the advert service ask of a scene that opens popups.
// The scene's controller implements the interface and makes itself known to the world when it is
// created; callers ask the world (`Of`) and do nothing when the scene has none. No game's own
// header is needed below the games.

#include "platform/core/Ui.h"
#include "platform/core/World.h"

namespace Common::MainStage {

// A scene controller with one popup slot and a notice that no rewarded video is available: both
// treatment stages and both patient selections.
class PopupHost {
public:
    virtual ~PopupHost() = default;

    // The active scene's host, or nullptr.
    static PopupHost* Of(Platform::World& world) { return world.SceneController<PopupHost>(); }

    // Opens `popup` ("PopupArrive"); opening the popup that is already open changes nothing.
    virtual void OpenPopup(Platform::PanelGroup* popup) = 0;
    // Closes `popup`, or with none the popup opened last (nothing when none is open).
    virtual void ClosePopup(Platform::PanelGroup* popup = nullptr) = 0;
    // The popup opened last and not yet closed, or nullptr.
    virtual Platform::PanelGroup* CurrentlyOpenPopup() const = 0;
    // The scene's notice that no video is available, or nullptr when it has none.
    virtual Platform::PanelGroup* VideoNotAvailablePopup() const = 0;
};

}  // namespace Common::MainStage
