#include "stage/PopupSlot.h"

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"

namespace Common::MainStage {

using Platform::AnimationController;
using Platform::SceneObject;

const int PopupSlot::IsOpen = AnimationController::NameToId("IsOpen");

namespace {

void PlaySound(std::string_view key) {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->PlayAudiClip(key, false);
}

void SetIsOpen(SceneObject& object, bool open) {
    if (auto* animator = object.GetComponent<AnimationController>())
        animator->SetBool(PopupSlot::IsOpen, open);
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
    PlaySound("PopupArrive");
    SceneObject& object = popup->Object();
    _initialPopupPosition = object.AnchoredPosition();
    SetIsOpen(object, true);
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
    PlaySound("PopupDepart");
    SceneObject& object = popup->Object();
    SetIsOpen(object, false);
    popup->interactable = false;
    popup->blocksInput = false;
    object.SetAnchoredPosition(_initialPopupPosition);
    _currentlyOpenPopup = nullptr;
    if (successParticles && successParticles->IsPlaying())
        successParticles->Stop();
}

}  // namespace Common::MainStage
