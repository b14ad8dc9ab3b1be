#include "stage/PopupSlot.h"

#include <algorithm>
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

void PopupSlot::Prune() {
    std::erase_if(_open, [](const Entry& o) { return !o.popup; });
}

Platform::PanelGroup* PopupSlot::Current() const {
    for (auto it = _open.rbegin(); it != _open.rend(); ++it)
        if (Platform::PanelGroup* popup = it->popup.Get())
            return popup;
    return nullptr;
}

bool PopupSlot::IsOpen(const Platform::PanelGroup* popup) const {
    return popup && std::any_of(_open.begin(), _open.end(),
                                [&](const Entry& o) { return o.popup == popup; });
}

void PopupSlot::Open(Platform::PanelGroup* popup) {
    if (!popup) {
        Platform::Log::Warning(_owner + ": OpenPopup without a popup");
        return;
    }
    Prune();
    SceneObject& object = popup->Object();
    // Already open: saving its place again would make (0, 0) its home, and a close would leave
    // it in view. Under another one, it comes to the top.
    auto it =
        std::find_if(_open.begin(), _open.end(), [&](const Entry& o) { return o.popup == popup; });
    if (it != _open.end()) {
        if (it + 1 == _open.end())
            return;
        Entry again = *it;
        _open.erase(it);
        _open.push_back(again);
        object.SetAsLastSibling();
        return;
    }
    AudioManager::PlayEffect("PopupArrive");
    _open.push_back({popup, object.AnchoredPosition()});
    SetIsOpen(object, _isOpen, true);
    popup->alpha = 1;
    popup->interactable = true;
    popup->blocksInput = true;
    object.SetAnchoredPosition({0, 0});
    // Drawn over every other popup beside it, whichever came first in the scene.
    object.SetAsLastSibling();
    TellGames(object, [](MiniGame& game) { game.PopupOpened(); });
}

void PopupSlot::Close(Platform::PanelGroup* popup, Platform::ParticleEffect* successParticles) {
    Prune();
    if (!popup)
        popup = Current();
    auto it = std::find_if(_open.begin(), _open.end(),
                           [&](const Entry& o) { return popup && o.popup == popup; });
    if (it == _open.end())
        return;  // not open: nothing to close
    const Platform::Vec2 home = it->initialPosition;
    _open.erase(it);
    AudioManager::PlayEffect("PopupDepart");
    SceneObject& object = popup->Object();
    SetIsOpen(object, _isOpen, false);
    popup->interactable = false;
    popup->blocksInput = false;
    object.SetAnchoredPosition(home);
    if (successParticles && successParticles->IsPlaying())
        successParticles->Stop();
    TellGames(object, [](MiniGame& game) { game.PopupClosed(); });
}

}  // namespace Common::MainStage
