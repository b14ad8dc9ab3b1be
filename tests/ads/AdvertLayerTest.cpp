// The advert layer's hand-over: events raised on other threads reach their adverts on the main
// thread, in order, at the frame's advert step; events of adverts that are gone are dropped.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TestWorld.h"
#include "platform/adverts/SimulatedAdNetwork.h"
#include "platform/core/Adverts.h"

namespace {

// A network that only hands out ids and remembers the sink: the test raises the events.
class ThreadedNetwork : public Platform::AdNetwork {
public:
    EventSink sink;
    Platform::AdId last = 0;
    void Attach(EventSink s) override { sink = std::move(s); }
    void Configure(const Platform::AdAudience&) override {}
    Platform::AdId Create(Platform::AdKind, const std::string&) override { return ++last; }
    void Load(Platform::AdId, const Platform::AdRequest&) override {}
    bool IsLoaded(Platform::AdId) const override { return false; }
    void Show(Platform::AdId) override {}
    void Hide(Platform::AdId) override {}
    void Destroy(Platform::AdId) override {}
    float HeightInPixels(Platform::AdId) const override { return 0; }
};

TEST(AdvertLayerTest, EventsFromOtherThreadsAreHandledOnTheMainThreadInOrder) {
    Testing::TestWorld t;
    ThreadedNetwork network;
    t.world.Adverts().SetNetwork(&network);
    Platform::RewardedAd video(t.world, "video");
    auto gone = std::make_unique<Platform::InterstitialAd>(t.world, "gone");
    Platform::AdId goneId = gone->Id();

    const std::thread::id main = std::this_thread::get_id();
    std::vector<double> amounts;
    bool offMain = false;
    video.on.rewarded = [&](const std::string&, double amount) {
        offMain = offMain || std::this_thread::get_id() != main;
        amounts.push_back(amount);
    };
    int goneEvents = 0;
    gone->on.loaded = [&] { ++goneEvents; };

    constexpr int kEvents = 2000;
    std::atomic<bool> started{false};
    std::thread raiser([&] {
        started = true;
        for (int i = 0; i < kEvents; ++i) {
            network.sink({video.Id(), Platform::AdEventType::Rewarded, {}, "coins", double(i)});
            if (i % 100 == 0)
                network.sink({goneId, Platform::AdEventType::Loaded});
        }
    });
    while (!started)
        std::this_thread::yield();
    gone.reset();  // its events, raised before or after, never arrive
    // Frames run while the other thread raises; nothing is handled outside the frame's step.
    while (amounts.size() < kEvents) {
        size_t before = amounts.size();
        t.world.Step(Testing::kFrame);
        ASSERT_GE(amounts.size(), before);
        if (amounts.size() < kEvents)
            std::this_thread::yield();
        ASSERT_LT(t.world.Frame(), 100000u);
    }
    raiser.join();
    t.Frames(1);

    EXPECT_FALSE(offMain);
    ASSERT_EQ(amounts.size(), static_cast<size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(amounts[static_cast<size_t>(i)], i);
    EXPECT_EQ(goneEvents, 0);
    t.world.Adverts().SetNetwork(nullptr);
}

TEST(AdvertLayerTest, TheSimulatedNetworkRaisesOnItsOwnThreadYetSameEveryRun) {
    Testing::TestWorld t;
    Platform::SimulatedAdNetwork network;
    network.Connect(t.world);
    Platform::InterstitialAd first(t.world, "one");
    std::vector<Platform::AdEventType> seen;
    first.on.loaded = [&] { seen.push_back(Platform::AdEventType::Loaded); };
    first.on.opening = [&] { seen.push_back(Platform::AdEventType::Opening); };
    first.on.closed = [&] { seen.push_back(Platform::AdEventType::Closed); };
    first.Load({});
    // A replaced advert's events are dropped: this one is destroyed before its load completes.
    auto replaced = std::make_unique<Platform::InterstitialAd>(t.world, "two");
    int replacedEvents = 0;
    replaced->on.loaded = [&] { ++replacedEvents; };
    replaced->Load({});
    replaced.reset();
    t.Seconds(0.6);
    ASSERT_TRUE(first.IsLoaded());
    first.Show();
    t.Seconds(4.1);
    EXPECT_EQ(seen, (std::vector<Platform::AdEventType>{Platform::AdEventType::Loaded,
                                                        Platform::AdEventType::Opening,
                                                        Platform::AdEventType::Closed}));
    EXPECT_EQ(replacedEvents, 0);
    EXPECT_EQ(Platform::SimulatedAdNetwork::kOwnThread, true);
    network.Disconnect();
}

}  // namespace
