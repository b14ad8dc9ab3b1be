#pragma once
// The app's first scene: it gives the start interstitial 5 s to load and then asks the advert
// service for it; the service shows it (behind it, the scene's black cover) and loads the game
// select when it closes, or loads the game select at once when none has loaded.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "stage/IntroScene.h"

class IntroManager : public Platform::Component,
                     public Platform::SingleInstance<IntroManager>,
                     public Common::MainStage::IntroScene {
    CLINIC_COMPONENT(IntroManager)
public:
    // Instance (inherited): the intro of the active scene; none once it is gone.

    // A full-screen black cover the advert service shows while the start interstitial is open.
    Platform::Ref<Platform::SceneObject> interstitialBlackBackground;

    Platform::SceneObject* InterstitialBlackBackground() const override {
        return interstitialBlackBackground.Get();
    }

    static constexpr double AdsLoadingSeconds = 5;
    static constexpr std::string_view GameSelectScene = "Scenes/Common/MainMenu";

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void OnCreated() override;
    // Starts WaitForAdsLoading.
    void BeforeFirstFrame() override;

private:
    // Waits 5 s, then asks for the start interstitial.
    Platform::Routine WaitForAdsLoading();
};
