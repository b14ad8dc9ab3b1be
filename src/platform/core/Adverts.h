#pragma once
// The advert layer: the interface of an advert network (what the game uses of an advert SDK),
// the adverts the game holds (interstitial, banner view, rewarded video) and the hand-over of the
// network's events to the main thread.
//
// A network may raise its events on any thread; they wait in the advert system's inbox and reach
// their advert's handlers at one fixed point of the frame, on the main thread, in the order they
// were raised (World.h, step 6). An event of an advert that has since been destroyed or replaced
// is dropped. Before the first advert is created the network is given the audience settings of a
// children's app. Calls and delivered events are traced as "ad".

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

class World;

enum class AdKind { Interstitial, Banner, Rewarded };
// "interstitial", "banner", "rewarded".
const char* AdKindName(AdKind kind);

// Who the adverts are for. The defaults are those of an app directed to children.
struct AdAudience {
    bool childDirected = true;           // treated as directed to children
    bool underAgeOfConsent = true;       // the user is under the age of consent
    std::string maxContentRating = "G";  // content rated for general audiences
    bool personalised = false;           // no personalised adverts
};

// A load request. The game builds them empty.
struct AdRequest {};

enum class AdEventType {
    Loaded,
    FailedToLoad,        // message
    Opening,             // the advert covers the screen (a banner: it was tapped)
    Closed,              // the advert went away
    LeavingApplication,  // the advert opens something outside the app
    Rewarded,            // rewardType, amount
    FailedToShow,        // message (full-screen kinds)
};
// The trace's op for the event: "loaded", "failed", "opened", "closed", "leaving", "reward",
// "showfailed".
const char* AdEventName(AdEventType type);

using AdId = uint64_t;

struct AdEvent {
    AdId ad = 0;
    AdEventType type = AdEventType::Loaded;
    std::string message;
    std::string rewardType;
    double amount = 0;
};

// An advert network as the game uses it. Every call comes from the main thread; events go to the
// sink given to Attach, from any thread.
class AdNetwork {
public:
    using EventSink = std::function<void(AdEvent)>;
    virtual ~AdNetwork() = default;

    // Where events go from now on (nullptr: dropped). Called before any other call.
    virtual void Attach(EventSink sink) = 0;
    // The audience settings, before the first advert is created.
    virtual void Configure(const AdAudience& audience) = 0;
    // A new advert of a kind for an ad-unit id. A banner is the full-width adaptive banner at
    // the top of the screen.
    virtual AdId Create(AdKind kind, const std::string& unitId) = 0;
    // Starts loading; Loaded or FailedToLoad follows. A second load replaces the first.
    virtual void Load(AdId ad, const AdRequest& request) = 0;
    // True once the load has completed, until the advert is shown.
    virtual bool IsLoaded(AdId ad) const = 0;
    // A full-screen advert covers the screen (Opening, then Closed; FailedToShow when it cannot);
    // a banner is shown once it has loaded.
    virtual void Show(AdId ad) = 0;
    // A banner is hidden until shown again.
    virtual void Hide(AdId ad) = 0;
    // The advert is gone; none of its events follow.
    virtual void Destroy(AdId ad) = 0;
    // A loaded banner's height in screen pixels; 0 before it has loaded.
    virtual float HeightInPixels(AdId ad) const = 0;
    // Main thread, once a frame just before events are handed over, with the game time in
    // seconds: a network whose timings follow the game's clock raises what is due by then.
    virtual void Advance(double gameTime) { (void)gameTime; }
};

class Advert;

class AdvertSystem {
public:
    // The sound's volume while a full-screen advert covers the screen.
    static constexpr float kDuckedVolume = 0.15f;

    explicit AdvertSystem(World& world);
    ~AdvertSystem();
    AdvertSystem(const AdvertSystem&) = delete;
    AdvertSystem& operator=(const AdvertSystem&) = delete;

    // The network (not owned; it must outlive its use here); nullptr for none, with which
    // nothing ever loads. Adverts created before the change are forgotten.
    void SetNetwork(AdNetwork* network);
    AdNetwork* Network() const { return _network; }
    // The audience given to the network before the first advert (children's app by default).
    void SetAudience(const AdAudience& audience) { _audience = audience; }

    // Any thread: queues an event for the main thread.
    void Post(AdEvent event);
    // Main thread, frame step 6: the network's clock, then every queued event to its advert.
    void Dispatch();
    // A full-screen advert covers the screen (between its Opening and its Closed).
    bool FullScreenShowing() const { return _fullScreen != 0; }

private:
    friend class Advert;
    AdId Register(Advert& advert);
    void Unregister(AdId id);
    void Trace(AdKind kind, const char* op) const;
    void Deliver(const AdEvent& event);

    World& _world;
    AdNetwork* _network = nullptr;
    AdAudience _audience;
    bool _configured = false;
    AdId _lastLocalId = 0;
    std::map<AdId, Advert*> _adverts;
    AdId _fullScreen = 0;
    std::mutex _inboxLock;
    std::vector<AdEvent> _inbox;
};

// One advert the game holds. Destroying it destroys it in the network; its later events are
// dropped. Handlers run on the main thread; a handler may destroy its own advert.
class Advert {
public:
    struct Handlers {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failedToLoad;
        std::function<void()> opening;
        std::function<void()> closed;
        std::function<void()> leavingApplication;
        std::function<void(const std::string& type, double amount)> rewarded;
        std::function<void(const std::string& message)> failedToShow;
    };
    Handlers on;

    virtual ~Advert();
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    AdKind Kind() const { return _kind; }
    AdId Id() const { return _id; }
    void Load(const AdRequest& request);
    bool IsLoaded() const;
    void Show();

protected:
    Advert(World& world, AdKind kind, const std::string& unitId);
    void HideBanner();
    float BannerHeight() const;

private:
    friend class AdvertSystem;
    World& _world;
    AdKind _kind;
    std::string _unitId;
    AdId _id;
    bool _registered = true;
};

// A full-screen advert between two screens of the game.
class InterstitialAd : public Advert {
public:
    InterstitialAd(World& world, const std::string& unitId)
        : Advert(world, AdKind::Interstitial, unitId) {}
};

// The adaptive banner at the top of the screen, full width. It shows itself once loaded unless
// hidden.
class BannerView : public Advert {
public:
    BannerView(World& world, const std::string& unitId) : Advert(world, AdKind::Banner, unitId) {}
    void Hide() { HideBanner(); }
    // In screen pixels; 0 before it has loaded.
    float HeightInPixels() const { return BannerHeight(); }
};

// A video the player chooses to watch for a reward; the reward event comes before the close
// when it is watched to the end.
class RewardedAd : public Advert {
public:
    RewardedAd(World& world, const std::string& unitId) : Advert(world, AdKind::Rewarded, unitId) {}
};

}  // namespace Platform
