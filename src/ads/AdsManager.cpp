#include "ads/AdsManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Common::Ads {

using Platform::Log;

void AdsManager::ShowStartInterstitialAdMob() {
    // No start interstitial has loaded: straight on to the game select.
    if (!GetWorld().LoadScene(GameSelectScene))
        Log::Warning("AdsManager: the game-select scene is not in the build");
}

void AdsManager::ShowBanner() {
    isBannerShown = true;
}

void AdsManager::ShowInterstitial() {
    Log::Info("ShowInterstial");
    if (!_interstitialAlreadyShown)
        ShowAdMob();
}

void AdsManager::ShowInterstitailOnLevelFinished() {
    ++_clickCountLevelFinish;
    if (_clickCountLevelFinish == ClickCountMaxLevelFinish) {
        _clickCountLevelFinish = 0;
        ShowInterstitial();
    } else {
        Log::Info("DONT ShowInterstial : clickCount : " + std::to_string(_clickCountLevelFinish));
    }
}

void AdsManager::ShowVideoReward(Enums::RewardType rewardType) {
    _rewardPlayer = false;
    _currentRewardType = rewardType;
    VideoRewardNotReady("no rewarded video has loaded");
}

void AdsManager::Initialize() {
    // Nothing to set up until an advert SDK is connected.
}

void AdsManager::LoadBanner() {
    // There is no banner view to load yet.
}

void AdsManager::HideBanner() {
    // There is no banner view to hide yet.
}

void AdsManager::VideoRewardIsReady() {
    // No rewarded video can be ready yet, so there is nothing to show.
}

void AdsManager::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "startInterstitialId", startInterstitialId);
    Platform::Describe(v, "bannerAdMobId", bannerAdMobId);
    Platform::Describe(v, "interstitalAdMobId", interstitalAdMobId);
    Platform::Describe(v, "rewardedAdId", rewardedAdId);
}

bool AdsManager::InvokeOperation(std::string_view operation,
                                 const Platform::ActionArgument& argument) {
    const int* number = std::get_if<int>(&argument);
    if (operation == "ShowStartInterstitialAdMob") {
        ShowStartInterstitialAdMob();
    } else if (operation == "ShowBanner") {
        ShowBanner();
    } else if (operation == "ShowInterstitial") {
        ShowInterstitial();
    } else if (operation == "ShowInterstitailOnLevelFinished") {
        ShowInterstitailOnLevelFinished();
    } else if (operation == "ShowVideoReward" && number) {
        ShowVideoReward(static_cast<Enums::RewardType>(*number));
    } else if (operation == "Initialize") {
        Initialize();
    } else if (operation == "LoadBanner") {
        LoadBanner();
    } else if (operation == "HideBanner") {
        HideBanner();
    } else if (operation == "VideoRewardIsReady") {
        VideoRewardIsReady();
    } else {
        return Component::InvokeOperation(operation, argument);
    }
    return true;
}

void AdsManager::OnCreated() {
    ClaimService(*this);
}

void AdsManager::ShowAdMob() {
    // No level interstitial has loaded, so nothing is shown.
}

void AdsManager::VideoRewardNotReady(std::string_view errorMessage) {
    (void)errorMessage;  // the player is only told that no video is available
    auto* host = Common::MainStage::PopupHost::Of(GetWorld());
    Platform::PanelGroup* notice = host ? host->VideoNotAvailablePopup() : nullptr;
    if (!notice) {
        Log::Warning("AdsManager: the scene has no notice that no video is available");
        return;
    }
    host->OpenPopup(notice);
}

}  // namespace Common::Ads
