#pragma once
// The one place where the game asks for adverts: the start interstitial after the intro, the
// level interstitial when the player leaves a Quenby stage (once per run at most), the banner from
// the game-select menu on, and rewarded videos that unlock patients and plasters. Every request
// returns at once; an advert covers the screen later, if at all.
//
// No advert SDK is connected yet, so the service answers every request as it does when no advert
// has loaded: the start interstitial goes straight on to "Scenes/Common/MainMenu", interstitials
// show nothing, the banner is only marked as meant to be shown, and a rewarded video opens the
// active scene's notice that no video is available.
//
// The notice is the active scene controller's (a treatment stage or a patient selection,
// PopupHost), opened in that controller's popup slot.
//
// The first AdsManager created becomes Instance and survives scene loads; a copy in a later scene
// destroys its own object.

#include <string>
#include <string_view>

#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "state/RewardType.h"

namespace Common::Ads {

class AdsManager : public Platform::Component, public Platform::SingleInstance<AdsManager> {
    CLINIC_COMPONENT(AdsManager)
public:
    static constexpr int ClickCountMaxLevelFinish = 5;
    static constexpr std::string_view GameSelectScene = "Scenes/Common/MainMenu";

    // Ad-unit ids (scene values).
    std::string startInterstitialId;
    std::string bannerAdMobId;
    std::string interstitalAdMobId;
    std::string rewardedAdId;
    // The loaded banner's height in screen pixels.
    float adaptiveBannerHeightInPixels = 0;
    // The banner is meant to be on screen; scenes read it before their first frame.
    bool isBannerShown = false;

    // The intro, 5 s after it started: shows the start interstitial if one has loaded, else loads
    // the game-select menu at once.
    void ShowStartInterstitialAdMob();
    // The game-select menu: the banner is meant to be on screen from now on.
    void ShowBanner();
    // Leaving a Quenby stage: shows the level interstitial unless one was shown in this run.
    void ShowInterstitial();
    // Every fifth call asks for the level interstitial as ShowInterstitial does.
    void ShowInterstitailOnLevelFinished();
    // Exactly one outcome follows later: the unlock of `rewardType` (watched to the end), the
    // active scene's no-video notice (none ready) or nothing (closed early).
    void ShowVideoReward(Enums::RewardType rewardType);

    // For scene controls: set up the adverts again, load, hide the banner, show a ready video.
    void Initialize();
    void LoadBanner();
    void HideBanner();
    void VideoRewardIsReady();

    void VisitFields(Platform::FieldVisitor& v) override;
    // The operations above by name; "ShowVideoReward" takes the reward type as an int.
    bool InvokeOperation(std::string_view operation,
                         const Platform::ActionArgument& argument) override;

protected:
    void OnCreated() override;

private:
    void ShowAdMob();
    // Opens the active scene's notice that no video is available; the message is not shown.
    void VideoRewardNotReady(std::string_view errorMessage);

    static inline bool _rewardPlayer = false;

    bool _interstitialAlreadyShown = false;
    Enums::RewardType _currentRewardType = Enums::RewardType::CharacterUnlock;
    int _clickCountLevelFinish = 0;
};

}  // namespace Common::Ads
