/*
 * Passes calls from the game's adverts to the network in use and brings the network's events back
 * to their handlers. An advert registers itself on construction and gets an id, which keys both
 * its calls to the network and the lookup of its events. Events are queued under a lock by Post,
 * then taken out and delivered by Dispatch, which also tracks the full-screen advert and lowers
 * the sound under it. Replacing the network cuts existing adverts off: they stay alive as objects,
 * but their calls do nothing.
 */
#include "platform/core/Adverts.h"

#include <utility>

#include "platform/core/Audio.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

namespace Platform {

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Banner:
            return "banner";
        case AdKind::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

const char* AdEventName(AdEventType type) {
    switch (type) {
        case AdEventType::Loaded:
            return "loaded";
        case AdEventType::FailedToLoad:
            return "failed";
        case AdEventType::Opening:
            return "opened";
        case AdEventType::Closed:
            return "closed";
        case AdEventType::LeavingApplication:
            return "leaving";
        case AdEventType::Rewarded:
            return "reward";
        case AdEventType::FailedToShow:
            return "showfailed";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------
// AdvertSystem

AdvertSystem::AdvertSystem(World& world) : _world(world) {}

// The network's sink captures this object, so it has to be detached before the object goes.
// Adverts that outlive the system are marked unregistered here, and their destructors then return
// without using it.
AdvertSystem::~AdvertSystem() {
    SetNetwork(nullptr);
}

// The old network is detached first, so its sink is gone before the state it feeds is cleared.
void AdvertSystem::SetNetwork(AdNetwork* network) {
    if (_network)
        _network->Attach(nullptr);
    for (auto& [id, advert] : _adverts)
        advert->_registered = false;
    _adverts.clear();
    _fullScreen = 0;
    {
        // Events still queued carry the old network's ids, which could match adverts of the new
        // one.
        std::lock_guard<std::mutex> lock(_inboxLock);
        _inbox.clear();
    }
    _network = network;
    // Makes the next Register send the audience settings to the new network.
    _configured = false;
    if (_network)
        _network->Attach([this](AdEvent event) { Post(std::move(event)); });
}

void AdvertSystem::Post(AdEvent event) {
    std::lock_guard<std::mutex> lock(_inboxLock);
    _inbox.push_back(std::move(event));
}

// The network's clock runs before the inbox is emptied, so events it raises during Advance go out
// in this same call.
void AdvertSystem::Dispatch() {
    if (_network)
        _network->Advance(_world.Time());
    std::vector<AdEvent> events;
    {
        // Swapping keeps the lock short and leaves it free while handlers run: a handler may call
        // Post, and its event waits for the next Dispatch.
        std::lock_guard<std::mutex> lock(_inboxLock);
        events.swap(_inbox);
    }
    for (const AdEvent& event : events)
        Deliver(event);
}

void AdvertSystem::Deliver(const AdEvent& event) {
    auto it = _adverts.find(event.ad);
    if (it == _adverts.end())
        return;  // destroyed or replaced since
    Advert& advert = *it->second;
    AdKind kind = advert.Kind();
    if (_world.Tracing()) {
        TraceEvent line("ad");
        line.Str("kind", AdKindName(kind)).Str("op", AdEventName(event.type));
        if (event.type == AdEventType::FailedToLoad || event.type == AdEventType::FailedToShow)
            line.Str("message", event.message);
        if (event.type == AdEventType::Rewarded)
            line.Str("type", event.rewardType).Num("amount", event.amount);
        _world.TraceWrite(line);
    }
    // A banner's Opening is only a tap, so it leaves the sound alone. The state changes before the
    // handlers run: a closed handler already finds FullScreenShowing false. A FailedToShow from an
    // advert that never opened doesn't match the stored id and changes nothing.
    bool fullScreen = kind != AdKind::Banner;
    if (fullScreen && event.type == AdEventType::Opening) {
        _fullScreen = event.ad;
        _world.Audio().SetDuck(kDuckedVolume);
    } else if (_fullScreen == event.ad &&
               (event.type == AdEventType::Closed || event.type == AdEventType::FailedToShow)) {
        _fullScreen = 0;
        _world.Audio().SetDuck(1);
    }
    // Copies: a handler may destroy its own advert.
    const Advert::Handlers on = advert.on;
    switch (event.type) {
        case AdEventType::Loaded:
            if (on.loaded)
                on.loaded();
            break;
        case AdEventType::FailedToLoad:
            if (on.failedToLoad)
                on.failedToLoad(event.message);
            break;
        case AdEventType::Opening:
            if (on.opening)
                on.opening();
            break;
        case AdEventType::Closed:
            if (on.closed)
                on.closed();
            break;
        case AdEventType::LeavingApplication:
            if (on.leavingApplication)
                on.leavingApplication();
            break;
        case AdEventType::Rewarded:
            if (on.rewarded)
                on.rewarded(event.rewardType, event.amount);
            break;
        case AdEventType::FailedToShow:
            if (on.failedToShow)
                on.failedToShow(event.message);
            break;
    }
}

// Runs inside Advert's constructor while its id is being initialised. It may read the kind and
// unit id, which are declared earlier, but not set the registered flag, which is initialised
// afterwards.
AdId AdvertSystem::Register(Advert& advert) {
    AdId id = 0;
    if (_network) {
        // Sent once per network, so a later SetAudience has no effect on a network that is already
        // configured.
        if (!_configured) {
            _configured = true;
            _world.TraceWrite(TraceEvent("ad")
                                  .Str("kind", "config")
                                  .Str("op", "set")
                                  .Bool("childDirected", _audience.childDirected)
                                  .Bool("underAgeOfConsent", _audience.underAgeOfConsent)
                                  .Str("maxContentRating", _audience.maxContentRating)
                                  .Bool("personalised", _audience.personalised));
            _network->Configure(_audience);
        }
        id = _network->Create(advert.Kind(), advert._unitId);
    }
    // Local ids count up from 2^62, the first being 4611686018427387905, far above small network
    // ids; 0 stays free to mean no advert.
    if (id == 0)
        id = (1ull << 62) + ++_lastLocalId;  // no network: an advert that never loads
    _adverts[id] = &advert;
    return id;
}

// The entry goes first, so events still queued for this id are dropped. As its Closed will then
// never be delivered, the volume has to be restored here.
void AdvertSystem::Unregister(AdId id) {
    _adverts.erase(id);
    if (_fullScreen == id) {
        _fullScreen = 0;
        _world.Audio().SetDuck(1);
    }
    if (_network)
        _network->Destroy(id);
}

void AdvertSystem::Trace(AdKind kind, const char* op) const {
    _world.TraceWrite(TraceEvent("ad").Str("kind", AdKindName(kind)).Str("op", op));
}

// ---------------------------------------------------------------------------------------------
// Advert

Advert::Advert(World& world, AdKind kind, const std::string& unitId)
    : _world(world), _kind(kind), _unitId(unitId), _id(world.Adverts().Register(*this)) {}

Advert::~Advert() {
    if (!_registered)
        return;
    AdvertSystem& system = _world.Adverts();
    system.Trace(_kind, "destroy");
    system.Unregister(_id);
}

void Advert::Load(const AdRequest& request) {
    if (!_registered)
        return;
    AdvertSystem& system = _world.Adverts();
    system.Trace(_kind, "load");
    if (AdNetwork* network = system.Network())
        network->Load(_id, request);
}

bool Advert::IsLoaded() const {
    AdNetwork* network = _world.Adverts().Network();
    return _registered && network && network->IsLoaded(_id);
}

// Without a network, a full-screen advert's failure goes through the inbox, so its handler runs in
// a later Dispatch and not inside this call. A banner gets no event.
void Advert::Show() {
    if (!_registered)
        return;
    AdvertSystem& system = _world.Adverts();
    system.Trace(_kind, "show");
    if (AdNetwork* network = system.Network())
        network->Show(_id);
    else if (_kind != AdKind::Banner)
        system.Post({_id, AdEventType::FailedToShow, "no advert network", {}, 0});
}

void Advert::HideBanner() {
    if (!_registered)
        return;
    AdvertSystem& system = _world.Adverts();
    system.Trace(_kind, "hide");
    if (AdNetwork* network = system.Network())
        network->Hide(_id);
}

float Advert::BannerHeight() const {
    AdNetwork* network = _world.Adverts().Network();
    return _registered && network ? network->HeightInPixels(_id) : 0;
}

}  // namespace Platform
