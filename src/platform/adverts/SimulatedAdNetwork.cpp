/*
 * Plays adverts from a timeline of events stamped with game time. Loading, showing and pressing
 * queue events; Advance sets the clock, TakeDue applies the due ones to the adverts' state, and
 * Raise then passes them to the attached sink with the lock released. Each load, show or early
 * close gives the advert a new serial, which silently cancels events queued under the old one.
 * Where there is a worker thread it does the taking and raising while Advance waits. TakeInput
 * turns pointer events into presses on whatever is displayed.
 */
#include "platform/adverts/SimulatedAdNetwork.h"

#include <algorithm>
#include <utility>

#include "platform/core/World.h"

namespace Platform {

// Matching is exact, so "Fill" or an empty name gives nullopt.
std::optional<AdFill> AdFillNamed(const std::string& name) {
    if (name == "fill")
        return AdFill::Fill;
    if (name == "nofill")
        return AdFill::NoFill;
    if (name == "fail")
        return AdFill::Fail;
    if (name == "slow")
        return AdFill::Slow;
    return std::nullopt;
}

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings)
    : _settings(std::move(settings)), _random(_settings.seed) {
#if CLINIC_ADVERT_THREAD
    // Started in the constructor's body, once the lock, conditions and counters that Work uses
    // have been constructed.
    _worker = std::thread([this] { Work(); });
#endif
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The world holds a pointer to this network and a capture that calls it, so both go before
    // anything is torn down.
    Disconnect();
#if CLINIC_ADVERT_THREAD
    {
        std::lock_guard<std::mutex> lock(_lock);
        // Set under the lock so that the worker cannot test the flag, miss the change and then
        // sleep through the notification.
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
#endif
}

void SimulatedAdNetwork::Connect(World& world) {
    Disconnect();
    _world = &world;
    world.Adverts().SetNetwork(this);
    world.GetInput().SetCapture([this](const InputEvent& e) { return TakeInput(e); });
}

void SimulatedAdNetwork::Disconnect() {
    if (!_world)
        return;
    _world->GetInput().SetCapture(nullptr);
    // Another network may have been set since; that one is left in place.
    if (_world->Adverts().Network() == this)
        _world->Adverts().SetNetwork(nullptr);
    _world = nullptr;
}

void SimulatedAdNetwork::Attach(EventSink sink) {
    std::lock_guard<std::mutex> lock(_lock);
    _sink = std::move(sink);
}

void SimulatedAdNetwork::Configure(const AdAudience& audience) {
    std::lock_guard<std::mutex> lock(_lock);
    _audience = audience;
}

std::optional<AdAudience> SimulatedAdNetwork::Audience() const {
    std::lock_guard<std::mutex> lock(_lock);
    return _audience;
}

AdId SimulatedAdNetwork::Create(AdKind kind, const std::string& unitId) {
    std::lock_guard<std::mutex> lock(_lock);
    // Ids start at 1, which leaves 0 free to mean "nothing showing" in _showing.
    AdId id = ++_lastId;
    _ads[id] = Ad{kind, unitId};
    return id;
}

double SimulatedAdNetwork::Now() const {
    // Connected, delays count from the world's clock; otherwise from the time last given to
    // Advance.
    return _world ? _world->Time() : _advancedTo;
}

void SimulatedAdNetwork::Add(AdId ad, uint64_t serial, double delay, AdEvent event) {
    event.ad = ad;
    // The caller holds _lock. The order number keeps events with the same due time in the sequence
    // they were added.
    _timeline.push_back({Now() + delay, ++_order, ad, serial, std::move(event)});
}

void SimulatedAdNetwork::Load(AdId id, const AdRequest&) {
    std::lock_guard<std::mutex> lock(_lock);
    auto it = _ads.find(id);
    if (it == _ads.end() || it->second.state == State::Showing)
        return;
    Ad& ad = it->second;
    ad.state = State::Loading;
    // Loading again replaces a load still under way: its pending event carries the old serial and
    // is dropped when due.
    uint64_t serial = ++ad.serial;
    // With the default 0.5 s a fill arrives after 0.5 to 0.55 s and a network failure after 0.1 s.
    // Fill and Slow alone draw from the seeded generator, so the order of loads affects each one's
    // jitter.
    std::uniform_real_distribution<double> jitter(0, _settings.loadSeconds * 0.1);
    switch (_settings.fill) {
        case AdFill::Fill:
            Add(id, serial, _settings.loadSeconds + jitter(_random), {0, AdEventType::Loaded});
            break;
        case AdFill::Slow:
            Add(id, serial, _settings.slowLoadSeconds + jitter(_random), {0, AdEventType::Loaded});
            break;
        case AdFill::NoFill:
            Add(id, serial, _settings.loadSeconds, {0, AdEventType::FailedToLoad, kNoFillMessage});
            break;
        case AdFill::Fail:
            Add(id, serial, _settings.loadSeconds * 0.2,
                {0, AdEventType::FailedToLoad, kNetworkErrorMessage});
            break;
    }
    if (ad.kind == AdKind::Banner && _world) {
        // The adaptive banner: 90, 50 or 32 density-independent units high, as the screen's
        // height allows.
        const Screen& screen = _world->GetScreen();
        // 160 dpi counts as density 1. A screen 1280 pixels high at 320 dpi has density 2 and is
        // 640 units tall, so the banner gets 50 units, or 100 pixels. The lower limit keeps a dpi
        // of 0 from causing a division by zero.
        float density = std::max(0.5f, screen.dpi / 160.0f);
        float tall = static_cast<float>(screen.height) / density;
        float units = tall > 720 ? 90.0f : tall > 400 ? 50.0f : 32.0f;
        ad.height = units * density;
    }
}

bool SimulatedAdNetwork::IsLoaded(AdId id) const {
    std::lock_guard<std::mutex> lock(_lock);
    auto it = _ads.find(id);
    return it != _ads.end() && it->second.state == State::Loaded;
}

void SimulatedAdNetwork::Show(AdId id) {
    std::lock_guard<std::mutex> lock(_lock);
    auto it = _ads.find(id);
    if (it == _ads.end())
        return;
    Ad& ad = it->second;
    if (ad.kind == AdKind::Banner) {
        // Adverts start unhidden, so a banner appears once loaded even without this call; Show
        // merely undoes Hide.
        ad.hidden = false;
        return;
    }
    // One full-screen advert at a time. The refusal is queued, so it reaches the sink at an
    // Advance and not inside this call, and it keeps the current serial so that a load in progress
    // still completes.
    if (ad.state != State::Loaded || _showing) {
        Add(id, ad.serial, 0, {0, AdEventType::FailedToShow, kNotLoadedMessage});
        return;
    }
    if (_settings.failShows) {
        Add(id, ad.serial, 0, {0, AdEventType::FailedToShow, kShowFailedMessage});
        return;
    }
    ad.state = State::Showing;
    ad.rewarded = false;
    ad.shownAt = Now();
    _showing = id;
    uint64_t serial = ++ad.serial;
    Add(id, serial, 0, {0, AdEventType::Opening});
    if (ad.kind == AdKind::Rewarded) {
        // With the default timings the reward comes at 5 s and the close at 5.5 s; repeatReward
        // queues two rewards for the same moment, ahead of the close.
        for (int i = 0; i < (_settings.repeatReward ? 2 : 1); ++i)
            Add(id, serial, _settings.videoSeconds, {0, AdEventType::Rewarded, {}, "coins", 1});
        Add(id, serial, _settings.videoSeconds + _settings.endCardSeconds,
            {0, AdEventType::Closed});
    } else {
        Add(id, serial, _settings.interstitialSeconds, {0, AdEventType::Closed});
    }
}

void SimulatedAdNetwork::Hide(AdId id) {
    std::lock_guard<std::mutex> lock(_lock);
    if (auto it = _ads.find(id); it != _ads.end())
        it->second.hidden = true;
}

void SimulatedAdNetwork::Destroy(AdId id) {
    std::lock_guard<std::mutex> lock(_lock);
    _ads.erase(id);
    std::erase_if(_timeline, [&](const Timed& t) { return t.ad == id; });
    // Frees the full-screen place; no Closed event follows, since the advert's events have just
    // been removed.
    if (_showing == id)
        _showing = 0;
}

float SimulatedAdNetwork::HeightInPixels(AdId id) const {
    std::lock_guard<std::mutex> lock(_lock);
    auto it = _ads.find(id);
    // Stays 0 until the load succeeds, although Load has already worked out a banner's height.
    return it != _ads.end() && it->second.state == State::Loaded ? it->second.height : 0;
}

void SimulatedAdNetwork::PressClose() {
    std::lock_guard<std::mutex> lock(_lock);
    auto it = _ads.find(_showing);
    if (it == _ads.end())
        return;
    Ad& ad = it->second;
    // Whatever was still to come (the reward, the close by itself) no longer comes.
    uint64_t serial = ++ad.serial;
    // State and _showing change at once, not when the Closed event is taken, so the advert leaves
    // the screen immediately. A video closed at 3 s loses the reward due at 5 s; one closed at 5.2
    // s has already earned it.
    ad.state = State::Idle;
    Add(_showing, serial, 0, {0, AdEventType::Closed});
    _showing = 0;
}

void SimulatedAdNetwork::PressBanner() {
    std::string address;
    {
        // The lock covers just this block: OpenUrl runs code outside this class, and a call from
        // there back into the network would block on a lock that is not recursive.
        std::lock_guard<std::mutex> lock(_lock);
        for (auto& [id, ad] : _ads)
            if (ad.kind == AdKind::Banner && ad.state == State::Loaded && !ad.hidden) {
                Add(id, ad.serial, 0, {0, AdEventType::Opening});
                Add(id, ad.serial, 0, {0, AdEventType::LeavingApplication});
                Add(id, ad.serial, _settings.bannerTapSeconds, {0, AdEventType::Closed});
                address = _settings.advertiserAddress;
                break;
            }
    }
    // Outside the app only through the world's opener, which asks the parental gate.
    if (!address.empty() && _world)
        _world->OpenUrl(address);
}

SimulatedAdNetwork::Display SimulatedAdNetwork::Current() const {
    std::lock_guard<std::mutex> lock(_lock);
    Display display;
    if (auto it = _ads.find(_showing); it != _ads.end()) {
        const Ad& ad = it->second;
        display.fullScreen = true;
        display.kind = ad.kind;
        display.shownFor = std::max(0.0, Now() - ad.shownAt);
        // The end card is not counted, so with the defaults shownFor can run to about 5.5 s
        // against a length of 5 s.
        display.length =
            ad.kind == AdKind::Rewarded ? _settings.videoSeconds : _settings.interstitialSeconds;
        display.rewardReached = ad.rewarded;
    }
    for (const auto& [id, ad] : _ads)
        if (ad.kind == AdKind::Banner && ad.state == State::Loaded && !ad.hidden) {
            display.banner = true;
            display.bannerHeight = ad.height;
        }
    return display;
}

Rect AdvertScreen::CloseControl(Vec2 screen) {
    // y grows upwards here. On a 1920 x 1080 screen the side is 108 and the margin 32.4, which
    // puts the lower-left corner at (1779.6, 939.6); screens under 440 pixels high keep the
    // 44-pixel minimum.
    float side = std::max(44.0f, screen.y * 0.1f);
    float margin = side * 0.3f;
    return {screen.x - margin - side, screen.y - margin - side, side, side};
}

Rect AdvertScreen::BannerStrip(Vec2 screen, float height) {
    return {0, screen.y - height, screen.x, height};
}

bool SimulatedAdNetwork::TakeInput(const InputEvent& event) {
    if (!_world)
        return false;
    const Screen& s = _world->GetScreen();
    Vec2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
    // Current, PressClose and PressBanner each take the lock themselves, so it must not be held
    // here.
    Display display = Current();
    if (display.fullScreen) {
        if (event.kind == InputEventKind::PointerUp &&
            CloseControl(screen).Contains(event.position))
            PressClose();
        return true;
    }
    if (!display.banner)
        return false;
    bool onBanner = BannerStrip(screen, display.bannerHeight).Contains(event.position);
    if (event.kind == InputEventKind::PointerDown) {
        // A tap needs both its press and its release on the strip. After a press there, the moves
        // and the release are taken too, even off the strip, so the game never receives a release
        // without its press.
        _pressedOnBanner = onBanner;
        return onBanner;
    }
    if (event.kind == InputEventKind::PointerUp && _pressedOnBanner) {
        _pressedOnBanner = false;
        if (onBanner)
            PressBanner();
        return true;
    }
    return event.kind == InputEventKind::PointerMove && _pressedOnBanner;
}

std::vector<AdEvent> SimulatedAdNetwork::TakeDue() {
    std::stable_sort(_timeline.begin(), _timeline.end(), [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    std::vector<AdEvent> due;
    size_t taken = 0;
    for (; taken < _timeline.size(); ++taken) {
        Timed& t = _timeline[taken];
        // The tolerance lets an event through when rounding puts its due time a hair past the
        // current one.
        if (t.due > _advancedTo + kTimeEpsilon)
            break;
        auto it = _ads.find(t.ad);
        if (it == _ads.end() || it->second.serial != t.serial)
            continue;  // destroyed, loaded again, or closed by the player meanwhile
        Ad& ad = it->second;
        // Effects are applied before the events are raised, so a handler told of Loaded already
        // finds IsLoaded true.
        switch (t.event.type) {
            case AdEventType::Loaded:
                ad.state = State::Loaded;
                break;
            case AdEventType::FailedToLoad:
                ad.state = State::Failed;
                break;
            case AdEventType::Rewarded:
                ad.rewarded = true;
                break;
            case AdEventType::Closed:
                // A banner's Closed ends the page opened by a tap; the strip itself stays loaded
                // and visible.
                if (ad.kind != AdKind::Banner) {
                    ad.state = State::Idle;
                    if (_showing == t.ad)
                        _showing = 0;
                }
                break;
            default:
                break;
        }
        due.push_back(std::move(t.event));
    }
    // Cancelled entries were counted in taken as well, so they leave the timeline together with
    // the raised ones.
    _timeline.erase(_timeline.begin(), _timeline.begin() + static_cast<std::ptrdiff_t>(taken));
    return due;
}

void SimulatedAdNetwork::Raise(const std::vector<AdEvent>& events) {
    EventSink sink;
    {
        std::lock_guard<std::mutex> lock(_lock);
        // Copied so that it can be called without the lock; handlers may then call Load or Show,
        // which lock. With no sink the events are lost, though their effects on the adverts
        // remain.
        sink = _sink;
    }
    if (!sink)
        return;
    for (const AdEvent& event : events)
        sink(event);
}

#if CLINIC_ADVERT_THREAD

void SimulatedAdNetwork::Advance(double gameTime) {
    std::unique_lock<std::mutex> lock(_lock);
    _advancedTo = gameTime;
    // Each call is numbered and waits for its own answer. The main thread stands still meanwhile,
    // so a handler that waited for it would hang both. Events a handler queues with no delay come
    // with the next Advance, as this one's have been taken.
    uint64_t asked = ++_asked;
    _wake.notify_one();
    // Everything due by now has been raised before the frame goes on: the same every run.
    _done.wait(lock, [&] { return _answered >= asked; });
}

void SimulatedAdNetwork::Work() {
    std::unique_lock<std::mutex> lock(_lock);
    for (;;) {
        // The condition is tested before sleeping, so a request or stop made while the worker was
        // busy is not missed, and a spurious wake-up does nothing.
        _wake.wait(lock, [&] { return _stop || _asked != _answered; });
        if (_stop)
            return;
        uint64_t asked = _asked;
        std::vector<AdEvent> due = TakeDue();
        lock.unlock();
        Raise(due);
        lock.lock();
        // Set after Raise has returned, since this is what releases Advance; setting it earlier
        // would let the frame go on while handlers still run.
        _answered = asked;
        _done.notify_all();
    }
}

#else

void SimulatedAdNetwork::Advance(double gameTime) {
    std::vector<AdEvent> due;
    {
        // The block ends the lock before Raise, which locks again to copy the sink.
        std::lock_guard<std::mutex> lock(_lock);
        _advancedTo = gameTime;
        due = TakeDue();
    }
    Raise(due);
}

#endif

}  // namespace Platform
