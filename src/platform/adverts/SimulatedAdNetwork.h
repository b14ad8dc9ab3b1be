#pragma once
// The advert network the program embeds until a real one takes its place: it fills, fails or
// dawdles as told (--ads), with timings in game time, so that a run with the same seed and script
// is the same every time. Like a real network it raises its events on a worker thread of its
// own; each frame the main thread hands it the game time and waits until it has raised what is
// due by then. The browser build has no threads: there the same work runs on the main thread.
//
// What it shows is drawn by the backend from Display(): a full-screen advert, clearly labelled,
// with a close control in its upper-right corner from its first moment (closing a video before
// its end forfeits the reward), and the labelled banner strip at the top of the screen. While a
// full-screen advert shows it takes every pointer and key event; a tap on the banner opens the
// advertiser's page through the world's link opener, which asks the parental gate first.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/AdvertScreen.h"
#include "platform/core/Adverts.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

#ifndef CLINIC_ADVERT_THREAD
#if defined(__EMSCRIPTEN__)
#define CLINIC_ADVERT_THREAD 0
#else
#define CLINIC_ADVERT_THREAD 1
#endif
#endif

#if CLINIC_ADVERT_THREAD
#include <thread>
#endif

namespace Platform {

class World;

enum class AdFill { Fill, NoFill, Fail, Slow };

struct SimulatedAdSettings {
    AdFill fill = AdFill::Fill;
    double loadSeconds = 0.5;        // fill; up to a tenth more, from the seed
    double slowLoadSeconds = 7;      // slow: longer than the intro's 5 s
    double interstitialSeconds = 4;  // a shown interstitial closes by itself after this
    double videoSeconds = 5;         // the reward is reached at the end of the video...
    double endCardSeconds = 0.5;     // ...and the video closes this much later
    double bannerTapSeconds = 1;     // a tapped banner's advert closes after this
    uint64_t seed = 1;
    // Misbehaviour for tests: every show fails; a video's reward event comes twice.
    bool failShows = false;
    bool repeatReward = false;
    std::string advertiserAddress = "https://example.com/advertiser";
};

// The settings of an --ads mode name ("fill", "nofill", "fail", "slow"); nullopt for another.
std::optional<AdFill> AdFillNamed(const std::string& name);

class SimulatedAdNetwork : public AdNetwork, public AdvertScreen {
public:
    static constexpr const char* kNoFillMessage = "No fill";
    static constexpr const char* kNetworkErrorMessage =
        "Network error: the advert server could not be reached";
    static constexpr const char* kNotLoadedMessage = "The advert has not loaded";
    static constexpr const char* kShowFailedMessage = "The advert could not be shown";

    explicit SimulatedAdNetwork(SimulatedAdSettings settings = {});
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // Makes this the world's network, takes the world's input while an advert shows and opens
    // the advertiser's page through world.OpenUrl. Disconnect undoes it; the network must be
    // disconnected (or the world gone) before it is destroyed.
    void Connect(World& world);
    void Disconnect();

    // AdNetwork
    void Attach(EventSink sink) override;
    void Configure(const AdAudience& audience) override;
    AdId Create(AdKind kind, const std::string& unitId) override;
    void Load(AdId ad, const AdRequest& request) override;
    bool IsLoaded(AdId ad) const override;
    void Show(AdId ad) override;
    void Hide(AdId ad) override;
    void Destroy(AdId ad) override;
    float HeightInPixels(AdId ad) const override;
    void Advance(double gameTime) override;

    // AdvertScreen: what is on screen, for the backend to draw (main thread).
    using Display = AdvertsOnScreen;
    Display Current() const override;

    // The player closes the full-screen advert (the close control); a video closed before its
    // reward earns nothing.
    void PressClose();
    // The player taps the banner: its advert opens and wants the advertiser's page.
    void PressBanner();
    // The audience the network was given (tests); nullopt before Configure.
    std::optional<AdAudience> Audience() const;
    // Whether events are raised on a thread of the network's own.
    static constexpr bool kOwnThread = CLINIC_ADVERT_THREAD != 0;

private:
    enum class State { Idle, Loading, Loaded, Showing, Failed };
    struct Ad {
        AdKind kind;
        std::string unitId;
        State state = State::Idle;
        bool hidden = false;
        bool rewarded = false;
        double shownAt = 0;
        float height = 0;
        uint64_t serial = 0;  // of the latest load or show; older timed events do nothing
    };
    struct Timed {
        double due;
        uint64_t order;
        AdId ad;
        uint64_t serial;
        AdEvent event;
    };

    double Now() const;
    void Add(AdId ad, uint64_t serial, double delay, AdEvent event);
    // Under the lock: takes the events due by the advanced time and applies their effect.
    std::vector<AdEvent> TakeDue();
    bool TakeInput(const InputEvent& event);
    void Raise(const std::vector<AdEvent>& events);
#if CLINIC_ADVERT_THREAD
    void Work();
#endif

    SimulatedAdSettings _settings;
    World* _world = nullptr;

    mutable std::mutex _lock;  // guards everything below
    EventSink _sink;
    std::optional<AdAudience> _audience;
    std::map<AdId, Ad> _ads;
    std::vector<Timed> _timeline;
    AdId _lastId = 0;
    uint64_t _order = 0;
    double _advancedTo = 0;
    std::mt19937_64 _random;
    AdId _showing = 0;
    bool _pressedOnBanner = false;
#if CLINIC_ADVERT_THREAD
    std::condition_variable _wake, _done;
    uint64_t _asked = 0, _answered = 0;
    bool _stop = false;
    std::thread _worker;
#endif
};

}  // namespace Platform
