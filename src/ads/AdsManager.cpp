/*
 * Turns requests from the scenes into calls on four advert objects, and turns the events those
 * objects raise back into scene changes, notices and unlocks. Each Request or Create method builds
 * a fresh advert object and hooks up its events; all but the banner's also start the load, which
 * is left to LoadTheBanner. The Show methods act on what has loaded by then and otherwise fall
 * back to a load, a notice or the next scene. The handlers share a handful of flags that say what
 * was asked for, what is on screen and what has already been answered, so the order in which flags
 * are set matters.
 */
#include "ads/AdsManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "stage/IntroScene.h"
#include "stage/PatientSelection.h"
#include "stage/PlasterPicker.h"
#include "stage/TreatmentStage.h"
#include "state/GameManager.h"

namespace Common::Ads {

using Platform::Log;

namespace {

constexpr const char* kFailedToReceive = "HandleFailedToReceiveAd event received with message: ";

// Uses %g so that whole amounts lose their decimals in the log: 10.0 gives "10" and 0.5 gives
// "0.5".
std::string AmountText(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", amount);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Requests of the scenes

void AdsManager::ShowStartInterstitialAdMob() {
    if (_startInterstitialAd && _startInterstitialAd->IsLoaded()) {
        // Set before Show so that a failure event, even one raised during the call, finds the flag
        // set and still moves on to the game select.
        _startInterstitialShowing = true;
        _startInterstitialAd->Show();
        return;
    }
    GoToGameSelect();
}

// Common exit of the intro, reached with no advert loaded, after its close or after a failed show.
// Clearing the flag first means a later failure event cannot load the scene a second time. The
// level interstitial is requested here so that it has time to load before a stage is left.
void AdsManager::GoToGameSelect() {
    _startInterstitialShowing = false;
    RequestInterstitial();
    if (!GetWorld().LoadScene(GameSelectScene))
        Log::Warning("AdsManager: the game-select scene is not in the build");
}

void AdsManager::ShowBanner() {
    // A banner that has already failed to load will not be on screen.
    isBannerShown = !_bannerFailed;
    // Remembered even when there is no banner yet: HandleOnAdLoadedBanner reads it to decide
    // whether a banner that arrives later may stay visible.
    _bannerWanted = true;
    if (ActiveBuildIndex() >= 1 && _banner && !_bannerWaitsForRoom)
        _banner->Show();
}

// The room is stored even when no banner is waiting, because a banner that loads later in this
// scene is measured against it.
void AdsManager::BannerRoomMade(float pixels) {
    _roomForBannerPixels = pixels;
    if (_bannerWaitsForRoom && _banner && ActiveBuildIndex() >= 1 &&
        SceneHasRoomFor(adaptiveBannerHeightInPixels)) {
        _bannerWaitsForRoom = false;
        _banner->Show();
    }
}

// Heights are floats, so they match when they differ by less than half a pixel: room 90 fits a
// banner of 90.3, but room 0 or 50 does not. Room that is too large is refused as well as room
// that is too small.
bool AdsManager::SceneHasRoomFor(float bannerPixels) const {
    return std::fabs(_roomForBannerPixels - bannerPixels) < 0.5f;
}

void AdsManager::ShowInterstitial() {
    Log::Info("ShowInterstial");
    // The flag is set when an interstitial opens. The close of the level interstitial leaves it
    // set, while the close of the start interstitial clears it, so the start advert does not use
    // up the level one.
    if (!_interstitialAlreadyShown)
        ShowAdMob();
}

void AdsManager::ShowInterstitailOnLevelFinished() {
    // Counts 1 to 4 only log; the fifth call resets the count to 0 and asks for the advert, so the
    // next request comes on the tenth call. The count restarts whether or not an advert then
    // appears.
    ++_clickCountLevelFinish;
    if (_clickCountLevelFinish == ClickCountMaxLevelFinish) {
        _clickCountLevelFinish = 0;
        ShowInterstitial();
    } else {
        Log::Info("DONT ShowInterstial : clickCount : " + std::to_string(_clickCountLevelFinish));
    }
}

void AdsManager::ShowVideoReward(Enums::RewardType rewardType) {
    // All three values are set before the video is shown, since its events read them: the close
    // checks _rewardPlayer, the unlock checks the type, and a failure opens the notice only while
    // the request is pending.
    _rewardPlayer = false;
    _currentRewardType = rewardType;
    _videoRequestPending = true;
    if (_rewardedAd && _rewardedAd->IsLoaded()) {
        AdMobShowVideo();
        return;
    }
    // The new load serves a later request; this one is answered with the notice straight away.
    // That clears the pending flag, so if the load fails afterwards it is only logged.
    CreateAndLoadRewardedAd();
    VideoRewardNotReady("no rewarded video has loaded");
}

void AdsManager::Initialize() {
    StartRoutine(InitializeAds());
}

void AdsManager::LoadBanner() {
    if (_banner)
        LoadTheBanner();
}

// Needs a non-null _banner, which the callers test first. The failure flag is cleared before the
// load so that only the outcome of this attempt can set it.
void AdsManager::LoadTheBanner() {
    _bannerFailed = false;
    _banner->Load(_bannerRequest);
}

// Hides the view only; _bannerWanted and isBannerShown keep their values.
void AdsManager::HideBanner() {
    if (_banner)
        _banner->Hide();
}

void AdsManager::VideoRewardIsReady() {
    AdMobShowVideo();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void AdsManager::OnCreated() {
    ClaimService(*this);
}

void AdsManager::BeforeFirstFrame() {
    if (Instance.Get() == this)
        Initialize();
}

void AdsManager::OnDisabled() {
    _banner.reset();
    _tappedBanner.reset();
}

Platform::Routine AdsManager::InitializeAds() {
    co_await Platform::EndOfFrame{};
    RequestStartInterstitial();
    co_await Platform::WaitSeconds{2};
    CreateAndLoadRewardedAd();
    co_await Platform::WaitSeconds{2};
    // Creates the banner without loading it. The routine then lets the frame end, during which
    // OnDisabled may drop the banner, hence the test before the load.
    RequestBanner();
    co_await Platform::EndOfFrame{};
    if (_banner)
        LoadTheBanner();
}

int AdsManager::ActiveBuildIndex() {
    return GetWorld().ActiveScene().BuildIndex();
}

// ---------------------------------------------------------------------------------------------
// Start interstitial

void AdsManager::RequestStartInterstitial() {
    // Handlers are attached before Load, so no event of this load can arrive unheard.
    _startInterstitialAd =
        std::make_unique<Platform::InterstitialAd>(GetWorld(), startInterstitialId);
    auto& on = _startInterstitialAd->on;
    on.loaded = [] { Log::Info("Handle StartInterstitial AdLoaded event received"); };
    on.failedToLoad = [](const std::string& message) { Log::Info(kFailedToReceive + message); };
    on.opening = [this] { HandleOnStartInterstitialAdOpened(); };
    on.closed = [this] { HandleOnStartInterstitialAdClosed(); };
    on.leavingApplication = [] { Log::Info("HandleAdLeftApplication event received"); };
    on.failedToShow = [this](const std::string& message) {
        // The intro must still go on.
        Log::Warning("AdsManager: the start interstitial could not show: " + message);
        if (_startInterstitialShowing)
            GoToGameSelect();
    };
    _requestAdMobStartInterstitial = {};
    _startInterstitialAd->Load(_requestAdMobStartInterstitial);
}

void AdsManager::HandleOnStartInterstitialAdOpened() {
    Log::Info("HandleAdOpened event received");
    _interstitialAlreadyShown = true;
    // The scene may have no intro or no cover; the advert then simply opens without one.
    auto* intro = Common::MainStage::IntroScene::Of(GetWorld());
    if (Platform::SceneObject* cover = intro ? intro->InterstitialBlackBackground() : nullptr)
        cover->SetActive(true);
}

void AdsManager::HandleOnStartInterstitialAdClosed() {
    Log::Info("HandleAdClosed event received");
    _interstitialAlreadyShown = false;
    GoToGameSelect();
}

// ---------------------------------------------------------------------------------------------
// Level interstitial

void AdsManager::RequestInterstitial() {
    _interstitialAdMob = std::make_unique<Platform::InterstitialAd>(GetWorld(), interstitalAdMobId);
    auto& on = _interstitialAdMob->on;
    on.loaded = [] { Log::Info("HandleAdLoaded event received"); };
    on.failedToLoad = [](const std::string& message) { Log::Info(kFailedToReceive + message); };
    on.opening = [this] {
        Log::Info("HandleAdOpened event received");
        _interstitialAlreadyShown = true;
    };
    on.closed = [this] {
        Log::Info("HandleAdClosed event received");
        // Loads again into the same object, whose handlers stay attached.
        // _interstitialAlreadyShown is deliberately untouched here.
        if (_interstitialAdMob)
            _interstitialAdMob->Load(_requestAdMobInterstitial);
    };
    on.leavingApplication = [] { Log::Info("HandleAdLeftApplication event received"); };
    on.failedToShow = [this](const std::string& message) {
        Log::Warning("AdsManager: the level interstitial could not show: " + message);
        if (_interstitialAdMob)
            _interstitialAdMob->Load(_requestAdMobInterstitial);
    };
    _requestAdMobInterstitial = {};
    _interstitialAdMob->Load(_requestAdMobInterstitial);
}

// Shows only an advert that is ready. In the other two cases the call is spent on starting a load,
// and nothing appears when that load finishes.
void AdsManager::ShowAdMob() {
    if (!_interstitialAdMob) {
        // None yet (a stage started without the intro): nothing now, a load for next time.
        RequestInterstitial();
        return;
    }
    if (_interstitialAdMob->IsLoaded())
        _interstitialAdMob->Show();
    else
        _interstitialAdMob->Load(_requestAdMobInterstitial);
}

// ---------------------------------------------------------------------------------------------
// Banner

void AdsManager::RequestBanner() {
    // The waiting flag described the previous banner's load, so it must not hold back the new one.
    _bannerWaitsForRoom = false;
    _banner = std::make_unique<Platform::BannerView>(GetWorld(), bannerAdMobId);
    auto& on = _banner->on;
    on.loaded = [this] { HandleOnAdLoadedBanner(); };
    on.failedToLoad = [this](const std::string& message) {
        Log::Info(kFailedToReceive + message);
        isBannerShown = false;
        _bannerFailed = true;
    };
    // Each banner's events name it: a tapped banner's close may come after its replacement.
    const Platform::BannerView* view = _banner.get();
    // The captured pointer serves only as an identity to compare with _banner and _tappedBanner;
    // the handlers never dereference it.
    on.opening = [this, view] { HandleOnAdOpenedBanner(view); };
    on.closed = [this, view] { HandleOnAdClosedBanner(view); };
    on.leavingApplication = [] { Log::Info("HandleAdLeavingApplication event received"); };
    _bannerRequest = {};
}

void AdsManager::HandleOnAdLoadedBanner() {
    if (!_banner)
        return;
    // Stored before any decision, because BannerRoomMade compares later scenes with this height.
    adaptiveBannerHeightInPixels = _banner->HeightInPixels();
    // A banner nobody asked for would cover a scene that made no room for it; so would one that
    // loads after the open scene was laid out (a slow load, a tapped banner's replacement): that
    // one waits for the next scene, which makes room from its start.
    if (ActiveBuildIndex() == 0 || !_bannerWanted) {
        // The waiting flag stays clear here, so a later ShowBanner can show this banner directly.
        _banner->Hide();
    } else if (!SceneHasRoomFor(adaptiveBannerHeightInPixels)) {
        // For example, a 90 pixel banner loading in a scene with room 0 is hidden and waits; a
        // later BannerRoomMade(90) in a scene with build index 1 or more shows it.
        _banner->Hide();
        _bannerWaitsForRoom = true;
    }
    // Also set for a banner that is waiting hidden, so that the next scene, which reads it before
    // its first frame, knows to make room.
    if (_bannerWanted)
        isBannerShown = true;
}

void AdsManager::HandleOnAdOpenedBanner(const Platform::BannerView* view) {
    Log::Info("HandleAdClosed event received");
    // Only the banner on screen is replaced. A tapped banner tapped again before its advert
    // closed must not take the fresh one's place: that one would be destroyed unloaded, and
    // the close that loads it would never come.
    if (!view || view != _banner.get())
        return;
    // The tapped banner leaves the screen at once (a fresh one, not yet loaded, takes its place)
    // but stays until its advert closes, which loads the fresh one.
    _banner->Hide();
    // Moved out before RequestBanner assigns a new object to _banner; otherwise that assignment
    // would destroy the banner whose event is being handled.
    _tappedBanner = std::move(_banner);
    RequestBanner();
}

void AdsManager::HandleOnAdClosedBanner(const Platform::BannerView* view) {
    Log::Info("HandleAdClosed event received");
    // Stays false until the replacement has loaded, when HandleOnAdLoadedBanner sets it again if a
    // banner is wanted.
    isBannerShown = false;
    if (view && view == _tappedBanner.get())
        _tappedBanner.reset();
    if (_banner)
        LoadTheBanner();
}

// ---------------------------------------------------------------------------------------------
// Rewarded video

void AdsManager::CreateAndLoadRewardedAd() {
    // Replaces any earlier video object, so every video shown is followed by a newly built one,
    // after its close or after a failure to show.
    _rewardedAd = std::make_unique<Platform::RewardedAd>(GetWorld(), rewardedAdId);
    auto& on = _rewardedAd->on;
    on.loaded = [] { Log::Info("HandleRewardBasedVideoLoaded event received"); };
    on.failedToLoad = [this](const std::string& message) {
        Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
        // Opens the notice only if the player is still waiting for an answer; the failure of a
        // background load stays in the log.
        VideoRewardNotReady(message);
    };
    on.opening = [this] {
        _videoRequestPending = false;  // the request is answered by the video itself
        // Each opening allows one reward again; HandleUserEarnedReward sets the flag at the first
        // reward event and ignores repeats.
        _rewardScheduled = false;
    };
    on.rewarded = [this](const std::string& type, double amount) {
        HandleUserEarnedReward(type, amount);
    };
    on.closed = [this] { HandleRewardedVideoClosed(); };
    on.failedToShow = [this](const std::string& message) {
        Log::Warning("AdsManager: the rewarded video could not show: " + message);
        VideoRewardNotReady(message);
        CreateAndLoadRewardedAd();
    };
    _rewardedVideoRequest = {};
    _rewardedAd->Load(_rewardedVideoRequest);
}

void AdsManager::AdMobShowVideo() {
    if (_rewardedAd && _rewardedAd->IsLoaded())
        _rewardedAd->Show();
}

void AdsManager::HandleUserEarnedReward(const std::string& type, double amount) {
    Log::Info("HandleRewardBasedVideoRewarded event received for " + AmountText(amount) + " " +
              type);
    if (_rewardScheduled)
        return;  // one reward per shown video
    _rewardScheduled = true;
    // Set at once rather than after the delay, because the video may close within those 0.2 s and
    // its close must not count as a cancellation.
    _rewardPlayer = true;
    Schedule("VideoRewarded", RewardDelay, [this] { VideoRewarded(); });
}

void AdsManager::HandleRewardedVideoClosed() {
    Log::Info("HandleRewardBasedVideoClosed event received");
    // Prepares the next video whether or not this one earned its reward.
    CreateAndLoadRewardedAd();
    if (!_rewardPlayer)
        VideoRewardCanceled();
}

void AdsManager::VideoRewardNotReady(std::string_view errorMessage) {
    if (!_videoRequestPending) {
        Log::Info("AdsManager: no rewarded video (" + std::string(errorMessage) + ")");
        return;
    }
    // Cleared before the popup is looked up, so a scene without a notice still uses up the
    // request.
    _videoRequestPending = false;  // one notice per request
    auto* host = Common::MainStage::PopupHost::Of(GetWorld());
    Platform::PanelGroup* notice = host ? host->VideoNotAvailablePopup() : nullptr;
    if (!notice) {
        Log::Warning("AdsManager: the scene has no notice that no video is available");
        return;
    }
    host->OpenPopup(notice);
}

void AdsManager::VideoRewardCanceled() {
    // Closed before its end: nothing is unlocked.
}

// Runs after the delay and looks up the scene objects only now, so it acts on whatever scene is
// active by then. Any type other than Plaster is handled as a patient unlock.
void AdsManager::VideoRewarded() {
    Platform::World& world = GetWorld();
    if (_currentRewardType == Enums::RewardType::Plaster) {
        if (auto* picker = Common::MainStage::PlasterPicker::Of(world))
            picker->UnlockPickedPlaster();
        else
            Log::Warning("AdsManager: the scene has no plaster picker for the reward");
        return;
    }
    auto& state = Quenby::GameManager::Instance;
    auto* selection = Common::MainStage::PatientSelection::Of(world);
    if (!state || !selection) {
        Log::Warning("AdsManager: no patient selection or game state for the reward");
        return;
    }
    int index = state->selectedPatientIndex;
    // Valid indexes run from 0 to the count minus 1: with 6 patients, 5 passes while 6 and -1 are
    // refused before the lock image is looked up.
    if (index < 0 || index >= selection->PatientCount()) {
        Log::Warning("AdsManager: patient " + std::to_string(index) +
                     " is not in the patient selection's list of " +
                     std::to_string(selection->PatientCount()));
        return;
    }
    // The lock image is only the visible part; a patient without one is still unlocked in the game
    // state below.
    if (Platform::SceneObject* lock = selection->LockImageOf(index))
        lock->SetActive(false);
    state->NewCharacterUnlocked();
}

// ---------------------------------------------------------------------------------------------
// Fields and operations

void AdsManager::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "startInterstitialId", startInterstitialId);
    Platform::Describe(v, "bannerAdMobId", bannerAdMobId);
    Platform::Describe(v, "interstitalAdMobId", interstitalAdMobId);
    Platform::Describe(v, "rewardedAdId", rewardedAdId);
}

void AdsManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "ShowStartInterstitialAdMob", [this] { ShowStartInterstitialAdMob(); });
    Platform::Operation(v, "ShowBanner", [this] { ShowBanner(); });
    Platform::Operation(v, "ShowInterstitial", [this] { ShowInterstitial(); });
    Platform::Operation(v, "ShowInterstitailOnLevelFinished",
                        [this] { ShowInterstitailOnLevelFinished(); });
    // Takes an int because operations are called by name with plain values; the cast restores the
    // enum, so the numbering of RewardType matters to callers.
    Platform::Operation(v, "ShowVideoReward", [this](int type) {
        ShowVideoReward(static_cast<Enums::RewardType>(type));
    });
    Platform::Operation(v, "Initialize", [this] { Initialize(); });
    Platform::Operation(v, "LoadBanner", [this] { LoadBanner(); });
    Platform::Operation(v, "HideBanner", [this] { HideBanner(); });
    Platform::Operation(v, "VideoRewardIsReady", [this] { VideoRewardIsReady(); });
}

}  // namespace Common::Ads
