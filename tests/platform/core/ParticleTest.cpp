#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"

using namespace Platform;

namespace {

struct ParticleTest : ::testing::Test {
    Testing::TestWorld t;

    ParticleEffect& Effect(float duration, float rate, int burst, float lifetime,
                           bool looping = false) {
        auto& e = t.Make("Sparkles").AddComponent<ParticleEffect>();
        e.duration = duration;
        e.emissionRate = rate;
        e.burstCount = burst;
        e.lifetime = lifetime;
        e.looping = looping;
        e.maxParticles = 1000;
        t.world.FlushBirths();
        return e;
    }
};

// Counts: the burst comes at once, the rate adds its particles over the duration and then stops.
TEST_F(ParticleTest, BurstThenRateForTheDuration) {
    struct Case {
        float duration, rate;
        int burst;
        size_t afterFirstFrame, afterDuration;
    };
    for (Case k : {Case{1, 0, 12, 12, 12}, Case{1, 60, 12, 13, 72}, Case{0.5f, 20, 0, 0, 10},
                   Case{0, 30, 7, 7, 7}}) {
        SCOPED_TRACE(testing::Message() << "rate " << k.rate << " burst " << k.burst);
        ParticleEffect& e = Effect(k.duration, k.rate, k.burst, 5);
        e.Play();
        t.Frames(1);
        EXPECT_EQ(e.Particles().size(), k.afterFirstFrame);
        t.Seconds(k.duration);
        EXPECT_EQ(e.Particles().size(), k.afterDuration);
        EXPECT_FALSE(e.IsEmitting());
        t.Seconds(1);
        EXPECT_EQ(e.Particles().size(), k.afterDuration);
    }
    // The cap holds whatever the burst and the rate ask for.
    ParticleEffect& capped = Effect(1, 600, 50, 5);
    capped.maxParticles = 20;
    capped.Play();
    t.Seconds(0.5);
    EXPECT_EQ(capped.Particles().size(), 20u);
}

// IsPlaying lasts while emitting and then until the last particle's lifetime is over.
TEST_F(ParticleTest, IsPlayingEndsWithTheLastParticle) {
    struct Case {
        float duration, rate;
        int burst, framesPlaying;  // the last particle dies in the frame after
    };
    // Burst only: lifetime 0.8 s = 48 frames. Rate 10/s for 0.5 s: the last is born at 0.5 s.
    for (Case k : {Case{0.5f, 0, 6, 47}, Case{0.5f, 10, 0, 77}, Case{0.2f, 0, 0, 11}}) {
        SCOPED_TRACE(testing::Message() << "rate " << k.rate << " burst " << k.burst);
        ParticleEffect& e = Effect(k.duration, k.rate, k.burst, 0.8f);
        EXPECT_FALSE(e.IsPlaying());
        e.Play();
        EXPECT_TRUE(e.IsPlaying());
        t.Frames(k.framesPlaying);
        EXPECT_TRUE(e.IsPlaying());
        t.Frames(1);
        EXPECT_FALSE(e.IsPlaying());
        EXPECT_TRUE(e.Particles().empty());
    }
}

TEST_F(ParticleTest, LoopingBurstsEveryDurationUntilStopped) {
    ParticleEffect& e = Effect(0.5f, 0, 5, 0.2f, true);
    e.Play();
    int bursts = 0;
    size_t last = 0;
    for (int frame = 0; frame < 110; ++frame) {  // bursts at 0, 0.5, 1 and 1.5 s
        t.Frames(1);
        if (e.Particles().size() > last)
            ++bursts;
        last = e.Particles().size();
        EXPECT_TRUE(e.IsPlaying());
    }
    EXPECT_EQ(bursts, 4);
    EXPECT_EQ(e.Duration(), 0.5f);

    e.Stop();
    EXPECT_FALSE(e.IsEmitting());
    t.Seconds(0.5);
    EXPECT_FALSE(e.IsPlaying());

    // Played again, and stopped with clear: gone at once.
    e.Play();
    t.Frames(1);
    EXPECT_EQ(e.Particles().size(), 5u);
    e.Stop(true);
    EXPECT_FALSE(e.IsPlaying());
}

TEST_F(ParticleTest, ParticlesFallAndChangeSizeAndColourOverTheirLife) {
    ParticleEffect& e = Effect(0, 0, 1, 2);
    e.speed = 0;
    e.gravity = -400;
    e.startSize = 40;
    e.endSize = 10;
    e.startColor = {1, 0, 0, 1};
    e.endColor = {0, 0, 1, 0};
    e.Play();
    t.Seconds(1);  // the burst is one frame old after the first frame
    ASSERT_EQ(e.Particles().size(), 1u);
    const ParticleEffect::Particle& p = e.Particles()[0];
    EXPECT_NEAR(p.age, 1.0f, 1e-4);
    EXPECT_NEAR(p.position.y, -200, 5);  // half g t squared
    EXPECT_NEAR(p.position.x, 0, 1e-3);
    EXPECT_NEAR(e.SizeOf(p), 25, 1e-2);
    Color c = e.ColorOf(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-3);
    EXPECT_NEAR(c.b, 0.5f, 1e-3);
    EXPECT_NEAR(c.a, 0.5f, 1e-3);
}

// The same seed gives the same particles; each effect has its own generator, so another effect's
// emission does not change them.
TEST(ParticleDeterminismTest, SameSeedSameParticles) {
    auto run = [](uint64_t seed, bool otherEffect) {
        Testing::TestWorld t;
        t.world.GetRandom().Seed(seed);
        auto& e = t.Make("Stars").AddComponent<ParticleEffect>();
        e.emissionRate = 30;
        e.looping = true;
        auto& other = t.Make("Other").AddComponent<ParticleEffect>();
        t.world.FlushBirths();
        e.Play();
        if (otherEffect)
            other.Play();
        t.Seconds(1.5);
        std::vector<float> out;
        for (const auto& p : e.Particles()) {
            out.push_back(p.position.x);
            out.push_back(p.position.y);
            out.push_back(p.rotation);
        }
        return out;
    };
    std::vector<float> first = run(7, false);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, run(7, false));
    EXPECT_EQ(first, run(7, true));
    EXPECT_NE(first, run(8, false));
}

TEST_F(ParticleTest, InactiveEffectsHoldNothing) {
    ParticleEffect& e = Effect(1, 10, 12, 1);
    e.Play();
    t.Frames(1);
    e.Object().SetActive(false);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.Particles().empty());
    LogCapture log;
    e.Play();
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not active"));

    // playOnAwake starts an effect when it first becomes live; "Play" works by name.
    auto& awake = t.Make("Awake").AddComponent<ParticleEffect>();
    awake.playOnAwake = true;
    t.Frames(1);
    EXPECT_EQ(awake.Particles().size(), 12u);
    EXPECT_TRUE(awake.InvokeOperation("Stop", true));
    EXPECT_TRUE(awake.Particles().empty());
    EXPECT_TRUE(awake.InvokeOperation("Play", {}));
    EXPECT_TRUE(awake.IsEmitting());
}

}  // namespace
