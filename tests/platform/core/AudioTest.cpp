#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"

using namespace Platform;

namespace {

std::shared_ptr<const AudioClip> Clip(std::string key, double length) {
    auto clip = std::make_shared<AudioClip>();
    clip->key = std::move(key);
    clip->length = length;
    return clip;
}

// A world with a recording output and a trace; channels are made live at once.
struct AudioTest : ::testing::Test {
    RecordingAudioOutput output;
    std::ostringstream traceText;
    Trace trace{&traceText};
    Testing::TestWorld t;
    std::shared_ptr<const AudioClip> spray = Clip("SpraySound", 2.0);
    std::shared_ptr<const AudioClip> pop = Clip("SmallParticle", 0.5);
    std::shared_ptr<const AudioClip> badge = Clip("BadgeEarned", 1.0);

    AudioTest() {
        t.world.Audio().SetOutput(&output);
        t.world.SetTrace(&trace);
    }
    ~AudioTest() override { t.world.SetTrace(nullptr); }

    PlaybackChannel& Channel(const std::string& name) {
        auto& c = t.Make(name).AddComponent<PlaybackChannel>();
        t.world.FlushBirths();
        return c;
    }
    // The sound lines of the trace as "channel op clip".
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        std::istringstream lines(traceText.str());
        auto field = [](const std::string& line, const std::string& key) {
            size_t at = line.find("\"" + key + "\":\"") + key.size() + 4;
            return line.substr(at, line.find('"', at) - at);
        };
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"ev\":\"sound\"") != std::string::npos)
                out.push_back(field(line, "channel") + " " + field(line, "op") + " " +
                              field(line, "clip"));
        return out;
    }
};

TEST_F(AudioTest, PlayOneShotsOnTopAndStopReachTheOutputAndTheTrace) {
    PlaybackChannel& fx = Channel("Fx");
    fx.clip = spray;
    fx.loop = true;
    fx.Play();
    fx.PlayOnce(pop);
    fx.PlayOnce(badge, 0.5f);
    EXPECT_TRUE(fx.IsPlaying());
    t.Frames(3);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());

    ASSERT_EQ(output.calls.size(), 4u);
    const auto& c = output.calls;
    EXPECT_EQ(c[0].op, "play");
    EXPECT_EQ(c[0].clip, "SpraySound");
    EXPECT_TRUE(c[0].loop);
    EXPECT_EQ(c[1].op, "once");
    EXPECT_EQ(c[1].clip, "SmallParticle");
    EXPECT_EQ(c[2].op, "once");
    EXPECT_EQ(c[2].clip, "BadgeEarned");
    EXPECT_FLOAT_EQ(c[2].volume, 0.5f);
    EXPECT_EQ(c[3].op, "stop");
    for (const auto& call : c)
        EXPECT_EQ(call.channel, fx.ChannelId());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Fx loop SpraySound", "Fx once SmallParticle",
                                                  "Fx once BadgeEarned", "Fx stop SpraySound"}));

    // A single play is traced "once"; a new play replaces the voice without a stop.
    fx.loop = false;
    fx.Play();
    fx.clip = pop;
    fx.Play();
    EXPECT_EQ(output.Count("play"), 3u);
    EXPECT_EQ(output.Count("stop"), 1u);
    EXPECT_EQ(Sounds().back(), "Fx once SmallParticle");
}

TEST_F(AudioTest, IsPlayingFollowsGameTime) {
    struct Case {
        double length;
        bool loop;
        int framesPlaying;  // frames after Play during which IsPlaying still holds
    };
    for (Case k : {Case{0.5, false, 29}, Case{1.0, false, 59}, Case{0.25, true, 600}}) {
        SCOPED_TRACE(testing::Message() << "length " << k.length << " loop " << k.loop);
        PlaybackChannel& ch = Channel("Music");
        ch.clip = Clip("Theme", k.length);
        ch.loop = k.loop;
        ch.PlayOnce(ch.clip);
        EXPECT_FALSE(ch.IsPlaying());
        ch.Play();
        t.Frames(k.framesPlaying);
        EXPECT_TRUE(ch.IsPlaying());
        if (k.loop)
            ch.Stop();
        t.Frames(1);
        EXPECT_FALSE(ch.IsPlaying());
    }
}

TEST_F(AudioTest, VolumeChangesReachTheOutputOncePerFrameOnlyWhenChanged) {
    PlaybackChannel& music = Channel("Music");
    music.clip = spray;
    music.loop = true;
    music.volume = 0.8f;
    music.Play();
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 0.8f);
    t.Frames(5);  // the volume went out with the play
    EXPECT_EQ(output.Count("volume"), 0u);

    // A fade writes every frame, several times in one frame, and sometimes the same value.
    const float fade[] = {0.6f, 0.6f, 0.3f, 0.0f, 0.0f};
    for (float v : fade) {
        music.SetVolume(1.0f);
        music.SetVolume(v);
        t.Frames(1);
    }
    EXPECT_EQ(output.Count("volume"), 3u);
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 0.0f);

    // Out-of-range values are clamped; a plain field write counts as well.
    music.SetVolume(3.0f);
    t.Frames(1);
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 1.0f);
    music.volume = 0.25f;
    t.Frames(1);
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 0.25f);

    // A one-shot's scale is relative: the output learns the channel's new volume before it.
    music.SetVolume(0.5f);
    music.PlayOnce(pop, 0.4f);
    ASSERT_GE(output.calls.size(), 2u);
    EXPECT_EQ(output.calls[output.calls.size() - 2].op, "volume");
    EXPECT_FLOAT_EQ(output.calls.back().volume, 0.4f);
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 0.5f);
}

// The gain is the channel's level in the mix: the output hears volume x gain, whatever volume a
// fade writes, and the volume reads back as written.
TEST_F(AudioTest, TheGainScalesWhatTheOutputHearsAndLeavesTheVolumeAsWritten) {
    PlaybackChannel& music = Channel("Music");
    music.clip = spray;
    music.loop = true;
    music.gain = 0.4f;
    music.Play();
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 0.4f);
    const struct {
        float volume, heard;
    } steps[] = {{0.5f, 0.2f}, {0.0f, 0.0f}, {1.0f, 0.4f}, {3.0f, 0.4f}};
    for (const auto& step : steps) {
        music.SetVolume(step.volume);
        t.Frames(1);
        EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), step.heard) << step.volume;
    }
    EXPECT_FLOAT_EQ(music.Volume(), 1.0f);
    // A broken gain reads as 0..1 too.
    music.gain = 2;
    t.Frames(1);
    EXPECT_FLOAT_EQ(output.VolumeOf(music.ChannelId()), 1.0f);
}

TEST_F(AudioTest, DisabledOrDestroyedChannelStopsItsVoice) {
    PlaybackChannel& a = Channel("A");
    PlaybackChannel& b = Channel("B");
    PlaybackChannel& done = Channel("Done");
    EXPECT_NE(a.ChannelId(), b.ChannelId());
    for (PlaybackChannel* c : {&a, &b}) {
        c->clip = spray;
        c->loop = true;
        c->Play();
    }
    done.clip = pop;
    done.Play();
    t.Frames(40);  // the single play has ended by itself

    a.SetEnabled(false);
    EXPECT_FALSE(a.IsPlaying());
    t.world.Destroy(b.Object());
    done.Object().SetActive(false);
    t.Frames(1);
    EXPECT_EQ(output.Count("stop"), 2u);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"A loop SpraySound", "B loop SpraySound",
                                                  "Done once SmallParticle", "A stop SpraySound",
                                                  "B stop SpraySound"}));

    // A channel that is not live plays nothing, with a warning.
    LogCapture log;
    a.Play();
    a.PlayOnce(pop);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(output.Count("play"), 3u);
    EXPECT_EQ(output.Count("once"), 0u);
    EXPECT_EQ(log.Count("is not active"), 2u);
    // Enabled again, it is an ordinary channel.
    a.SetEnabled(true);
    a.Play();
    EXPECT_TRUE(a.IsPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheChannelIsFirstLive) {
    SceneObject& holder = t.Make("Holder");
    holder.SetActive(false);
    auto& music = t.Make("Music", &holder).AddComponent<PlaybackChannel>();
    music.clip = spray;
    music.loop = true;
    music.playOnAwake = true;
    t.Frames(2);
    EXPECT_FALSE(music.IsPlaying());
    holder.SetActive(true);
    EXPECT_TRUE(music.IsPlaying());
    holder.SetActive(false);
    holder.SetActive(true);  // only the first time
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"Music loop SpraySound", "Music stop SpraySound"}));

    // Without a clip: a warning, nothing else.
    LogCapture log;
    auto& empty = t.Make("Empty").AddComponent<PlaybackChannel>();
    empty.playOnAwake = true;
    t.Frames(1);
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no clip"));
}

TEST_F(AudioTest, OperationsByNameAndNoOutput) {
    PlaybackChannel& fx = Channel("Fx");
    fx.clip = pop;
    EXPECT_TRUE(fx.InvokeOperation("PlayOnce", 0.5f));
    EXPECT_TRUE(fx.InvokeOperation("SetVolume", 0.2f));
    EXPECT_TRUE(fx.InvokeOperation("Play", {}));
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_TRUE(fx.InvokeOperation("Stop", {}));
    EXPECT_FALSE(fx.InvokeOperation("Pause", {}));
    EXPECT_FLOAT_EQ(fx.Volume(), 0.2f);
    EXPECT_EQ(output.Count("once", "SmallParticle"), 1u);

    // Without an output the channels keep time and trace as before (headless runs).
    t.world.Audio().SetOutput(nullptr);
    fx.Play();
    EXPECT_TRUE(fx.IsPlaying());
    t.Frames(30);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(Sounds().back(), "Fx once SmallParticle");
}

// The sound device may open after the scene has started its music: the loop starts on it then,
// at the channel's volume; what was played once before is not heard late, nor traced again.
TEST_F(AudioTest, AnOutputThatComesLateStartsTheLoopsAlreadyPlaying) {
    t.world.Audio().SetOutput(nullptr);
    PlaybackChannel& music = Channel("Music");
    music.clip = Clip("Music", 30);
    music.loop = true;
    music.SetVolume(0.5f);
    music.Play();
    PlaybackChannel& fx = Channel("Fx");
    fx.clip = spray;
    fx.Play();
    fx.PlayOnce(pop);
    PlaybackChannel& stopped = Channel("Stopped");
    stopped.clip = badge;
    stopped.loop = true;
    stopped.Play();
    stopped.Stop();
    t.world.Audio().SetDuck(0.5f);
    t.Frames(1);
    const size_t traced = Sounds().size();

    t.world.Audio().SetOutput(&output);
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_EQ(output.calls[0].op, "play");
    EXPECT_EQ(output.calls[0].clip, "Music");
    EXPECT_TRUE(output.calls[0].loop);
    EXPECT_FLOAT_EQ(output.calls[0].volume, 0.25f);
    EXPECT_EQ(Sounds().size(), traced);
    t.Frames(1);
    EXPECT_EQ(output.Count("play"), 1u);
    EXPECT_EQ(output.Count("once"), 0u);
    t.world.Audio().SetOutput(&output);
    EXPECT_EQ(output.Count("play"), 1u) << "the same output again changes nothing";
}

}  // namespace
