#pragma once
// The one place where the game asks for adverts: the start interstitial after the intro, the
// level interstitial when the player leaves a Quenby stage (once per run at most), the banner from
// the game-select menu on, and rewarded videos that unlock patients and plasters. Every request
// returns at once; an advert covers the screen later, if at all.
//
// It talks to the world's advert layer (platform/core/Adverts.h), whose events reach the handlers
// here on the main thread. Set-up, before the first frame: the start interstitial is requested at
// the end of that frame, the rewarded video 2 s later, the banner 2 s after that (loaded at the
// end of that frame). The scenes it answers are reached through the interfaces of
// stage/TreatmentStage.h: the intro's black cover, the active scene's no-video notice (PopupHost),
// the patient selection's patients and the plaster picker.
//
// The first AdsManager created becomes Instance and survives scene loads; a copy in a later scene
// destroys its own object.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Adverts.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "state/RewardType.h"

namespace Common::Ads {

class AdsManager : public Platform::Component, public Platform::SingleInstance<AdsManager> {
    CLINIC_COMPONENT(AdsManager)
public:
    static constexpr int ClickCountMaxLevelFinish = 5;
    static constexpr std::string_view GameSelectScene = "Scenes/Common/MainMenu";
    // Seconds from the reward event to the unlock.
    static constexpr double RewardDelay = 0.2;

    // Ad-unit ids (scene values).
    std::string startInterstitialId;
    std::string bannerAdMobId;
    std::string interstitalAdMobId;
    std::string rewardedAdId;
    // The loaded banner's height in screen pixels.
    float adaptiveBannerHeightInPixels = 0;
    // The banner is meant to be on screen; scenes read it before their first frame. Cleared when
    // the banner fails to load or its advert closes; set again when a replacement loads while
    // the banner is asked for.
    bool isBannerShown = false;

    // The intro, 5 s after it started: shows the start interstitial if one has loaded (the game
    // select loads when it closes), else loads the game-select menu at once.
    void ShowStartInterstitialAdMob();
    // The game-select menu: the banner is meant to be on screen from now on.
    void ShowBanner();
    // Leaving a Quenby stage: shows the level interstitial unless one was shown in this run.
    void ShowInterstitial();
    // Every fifth call asks for the level interstitial as ShowInterstitial does.
    void ShowInterstitailOnLevelFinished();
    // Exactly one outcome follows later: the unlock of `rewardType` 0.2 s after the reward event
    // (watched to the end), the active scene's no-video notice (none ready) or nothing (closed
    // early).
    void ShowVideoReward(Enums::RewardType rewardType);
    // A scene's banner space, before the scene's first frame: the scene has made room for a banner
    // `pixels` high (0: none). A banner that loaded after the open scene was laid out without room
    // for it stays hidden until a scene makes that room.
    void BannerRoomMade(float pixels);

    // For scene controls: set up the adverts again, load, hide the banner, show a ready video.
    void Initialize();
    void LoadBanner();
    void HideBanner();
    void VideoRewardIsReady();

    void VisitFields(Platform::FieldVisitor& v) override;
    // The operations above by name; "ShowVideoReward" takes the reward type as an int.
    void VisitOperations(Platform::OperationVisitor& v) override;

protected:
    void OnCreated() override;
    // Starts the set-up routine (the one Instance only).
    void BeforeFirstFrame() override;
    // Destroys the banner, if any, and forgets it.
    void OnDisabled() override;

private:
    Platform::Routine InitializeAds();
    void RequestStartInterstitial();
    void RequestInterstitial();
    void RequestBanner();
    void ShowAdMob();
    void AdMobShowVideo();
    void CreateAndLoadRewardedAd();
    // Opens the active scene's notice that no video is available, when the player asked for a
    // video and has not been told yet; otherwise (a load in the background) it only logs. The
    // message is not shown.
    void VideoRewardNotReady(std::string_view errorMessage);
    void VideoRewardCanceled();
    void VideoRewarded();
    void GoToGameSelect();
    void LoadTheBanner();
    int ActiveBuildIndex();
    bool SceneHasRoomFor(float bannerPixels) const;

    void HandleOnStartInterstitialAdOpened();
    void HandleOnStartInterstitialAdClosed();
    void HandleOnAdLoadedBanner();
    // `view` is the banner that raised the event.
    void HandleOnAdOpenedBanner(const Platform::BannerView* view);
    void HandleOnAdClosedBanner(const Platform::BannerView* view);
    void HandleUserEarnedReward(const std::string& type, double amount);
    void HandleRewardedVideoClosed();

    std::unique_ptr<Platform::InterstitialAd> _startInterstitialAd;
    std::unique_ptr<Platform::InterstitialAd> _interstitialAdMob;
    std::unique_ptr<Platform::RewardedAd> _rewardedAd;
    Platform::AdRequest _requestAdMobStartInterstitial, _requestAdMobInterstitial,
        _rewardedVideoRequest, _bannerRequest;
    std::unique_ptr<Platform::BannerView> _banner;
    // A tapped banner, kept until its advert closes (its close reloads the fresh one).
    std::unique_ptr<Platform::BannerView> _tappedBanner;
    bool _interstitialAlreadyShown = false;
    static inline bool _rewardPlayer = false;
    Enums::RewardType _currentRewardType = Enums::RewardType::CharacterUnlock;
    int _clickCountLevelFinish = 0;

    // ShowBanner was called: a banner that loads may show.
    bool _bannerWanted = false;
    // The banner's last load failed (cleared when it is loaded again).
    bool _bannerFailed = false;
    // The player asked for a video and has neither seen it open nor been told there is none.
    bool _videoRequestPending = false;
    // The reward of the current video has been scheduled (at most once per shown video).
    bool _rewardScheduled = false;
    // The banner height in pixels that the last scene laid out made room for (0: none).
    float _roomForBannerPixels = 0;
    // The banner loaded while the open scene had no room for it: hidden until a scene makes room.
    bool _bannerWaitsForRoom = false;
    // The start interstitial's close or failure goes on to the game select (once).
    bool _startInterstitialShowing = false;
};

}  // namespace Common::Ads
