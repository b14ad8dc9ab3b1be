#include "stage/PopupSlot.h"

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"

namespace Common::MainStage {

using Platform::AnimationController;
using Platform::SceneObject;

namespace {

void SetIsOpen(SceneObject& object, int isOpen, bool open) {
    if (auto* animator = object.GetComponent<AnimationController>())
        animator->SetBool(isOpen, open);
    else
        Platform::Log::Warning("popup \"" + object.Path() + "\" has no AnimationController");
}

}  // namespace

Platform::PanelGroup* PopupSlot::PopupOf(const Platform::ActionArgument& argument) {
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
    _initialPopupPosition = object.AnchoredPosition();
    SetIsOpen(object, _isOpen, true);
    popup->alpha = 1;
    popup->interactable = true;
    popup->blocksInput = true;
    object.SetAnchoredPosition({0, 0});
    _currentlyOpenPopup = popup;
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
    _currentlyOpenPopup = nullptr;
    if (successParticles && successParticles->IsPlaying())
        successParticles->Stop();
}

}  // namespace Common::MainStage
