/*
 * Keeps at most one popup as the open one and moves it between its resting place and the centre
 * position. Open and Close each finish their own state changes before telling the games under the
 * popup, so a hook may call back into the slot.
 */
#include "stage/PopupSlot.h"

#include <vector>

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "stage/MiniGame.h"

namespace Common::MainStage {

using Platform::AnimationController;
using Platform::SceneObject;

namespace {

// Tells every game under the popup that it opened or closed.
template <class F>
void TellGames(SceneObject& popup, F tell) {
    // Collected before any game is told, because a hook may change the subtree while it is being
    // walked.
    std::vector<Platform::Ref<MiniGame>> games;
    popup.ForEachInSubtree([&](SceneObject& o) {
        for (MiniGame* game : o.GetComponents<MiniGame>())
            games.push_back(game);
    });
    // A game may open or close popups from its hook; each is told through its handle.
    for (const auto& game : games)
        if (MiniGame* g = game.Get())
            tell(*g);
}

// A popup without a controller is only warned about; it still opens and closes, without the
// animation.
void SetIsOpen(SceneObject& object, int isOpen, bool open) {
    if (auto* animator = object.GetComponent<AnimationController>())
        animator->SetBool(isOpen, open);
    else
        Platform::Log::Warning("popup \"" + object.Path() + "\" has no AnimationController");
}

}  // namespace

Platform::PanelGroup* PopupSlot::PopupOf(const Platform::ActionArgument& argument) {
    // Yields null when the argument holds another type, and an empty reference also gives nullptr.
    const auto* object = std::get_if<Platform::Ref<SceneObject>>(&argument);
    return object && *object ? (*object)->GetComponent<Platform::PanelGroup>() : nullptr;
}

void PopupSlot::Open(Platform::PanelGroup* popup) {
    if (!popup) {
        Platform::Log::Warning(_owner + ": OpenPopup without a popup");
        return;
    }
    // Saving the open popup's place would make (0, 0) its home, and a close would leave it in view.
    if (popup == _currentlyOpenPopup.Get())
        return;
    AudioManager::PlayEffect("PopupArrive");
    SceneObject& object = popup->Object();
    // Must be read before the move to (0, 0): a popup resting at (0, -1200) would otherwise have
    // its home recorded as the centre.
    _initialPopupPosition = object.AnchoredPosition();
    SetIsOpen(object, _isOpen, true);
    popup->alpha = 1;
    popup->interactable = true;
    popup->blocksInput = true;
    object.SetAnchoredPosition({0, 0});
    _currentlyOpenPopup = popup;
    TellGames(object, [](MiniGame& game) { game.PopupOpened(); });
}

void PopupSlot::Close(Platform::PanelGroup* popup, Platform::ParticleEffect* successParticles) {
    if (!popup)
        popup = _currentlyOpenPopup.Get();
    if (!popup)
        return;
    AudioManager::PlayEffect("PopupDepart");
    SceneObject& object = popup->Object();
    SetIsOpen(object, _isOpen, false);
    popup->interactable = false;
    popup->blocksInput = false;
    object.SetAnchoredPosition(_initialPopupPosition);
    // Cleared before the games are told. If a PopupClosed hook opens another popup, clearing it
    // afterwards would lose that one.
    _currentlyOpenPopup = nullptr;
    if (successParticles && successParticles->IsPlaying())
        successParticles->Stop();
    TellGames(object, [](MiniGame& game) { game.PopupClosed(); });
}

}  // namespace Common::MainStage
