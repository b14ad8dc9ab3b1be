/*
 * Holds the intro for a fixed wait and then hands over to the advert service, or loads the game
 * select itself when that service has no instance.
 */
#include "menus/IntroManager.h"

#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

void IntroManager::OnCreated() {
    ClaimSceneController(*this);
}

void IntroManager::BeforeFirstFrame() {
    StartRoutine(WaitForAdsLoading());
}

Platform::Routine IntroManager::WaitForAdsLoading() {
    co_await Platform::WaitSeconds{AdsLoadingSeconds};
    if (Common::Ads::AdsManager* ads = Common::Ads::AdsManager::Instance.Get()) {
        // Ending here leaves the scene change to the service; falling through would load the game
        // select under the interstitial.
        ads->ShowStartInterstitialAdMob();
        co_return;
    }
    // Without the advert service the app would stay on the intro for good.
    Platform::Log::Warning("IntroManager: no AdsManager, going on to the game select");
    GetWorld().LoadScene(GameSelectScene);
}

void IntroManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "interstitialBlackBackground", interstitialBlackBackground);
}

void IntroManager::CheckLayout(std::vector<std::string>& problems) const {
    if (!interstitialBlackBackground)
        problems.push_back("interstitialBlackBackground is not set");
}
