/*
 * Links a game to the stage and the popup around it. Both are looked up afresh on each call and
 * never stored, so the answers follow the scene's current state.
 */
#include "stage/MiniGame.h"

#include "audio/AudioManager.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Common::MainStage {

Platform::PanelGroup* MiniGame::OwnPopup() const {
    return Object().GetComponentInParent<Platform::PanelGroup>();
}

bool MiniGame::IsOwnPopupOpen() const {
    const PopupHost* host = PopupHost::Of(GetWorld());
    Platform::PanelGroup* popup = OwnPopup();
    return host && popup && host->CurrentlyOpenPopup() == popup;
}

TreatmentStage* MiniGame::Stage() const {
    return TreatmentStage::Of(GetWorld());
}

void MiniGame::Celebrate() {
    StartSuccessParticles();
    AudioManager::PlayEffect("BigParticle");
}

void MiniGame::StartSuccessParticles() {
    if (TreatmentStage* stage = Stage())
        if (Platform::ParticleEffect* particles = stage->SuccessParticles())
            particles->Play();
}

void MiniGame::CloseOwnPopup() {
    // This check also establishes that the host and the popup exist, which the line below relies
    // on.
    if (!IsOwnPopupOpen())
        return;
    PopupHost::Of(GetWorld())->ClosePopup(OwnPopup());
}

Platform::Routine MiniGame::CloseOwnPopupAfter(double seconds) {
    co_await Platform::WaitSeconds{seconds};
    // Whether the popup is still open is decided after the wait, not when the routine starts.
    CloseOwnPopup();
}

}  // namespace Common::MainStage
