/*
 * Tests the sound service by driving it in a small simulated world and reading back what a
 * recording output was told to do. The fixture builds the service with a music and an effects
 * channel, gives it clips named after their keys, steps one frame and then clears the recorded
 * calls, so each fixture test sees only its own. Tests call the service directly, or hand a call
 * to a helper component that runs it inside the next frame. Fades are checked frame by frame at 60
 * frames a second against an eased curve. The last test checks the service's child layout without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestWorld.h"
#include "audio/AudioManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Ui.h"
#include "state/GameManager.h"

using Common::Game;
using Platform::PlaybackChannel;
using Platform::RecordingAudioOutput;

namespace {

// Builds a clip that can be told apart by its key alone. The file name is made first because the
// key is moved from on the next line.
AudioManager::Clip Clip(std::string key) {
    auto clip = std::make_shared<Platform::AudioClip>();
    clip->file = key + ".ogg";
    clip->key = std::move(key);
    clip->length = 1.0;
    return clip;
}

// Gives a picture only a path, which is what ButtonPicture compares to tell which one the button
// shows.
AudioManager::Picture Picture(std::string path) {
    auto picture = std::make_shared<Platform::Picture>();
    picture->path = std::move(path);
    return picture;
}

// Runs a call inside the next frame, as a button press or another component would.
class InFrame : public Platform::Component {
    CLINIC_COMPONENT(InFrame)
public:
    std::function<void()> call;

protected:
    void EachFrame() override {
        // The stored call is swapped for null before it runs, so it runs in one frame only, and a
        // call that sets a new one does not have it wiped afterwards.
        if (call)
            std::exchange(call, nullptr)();
    }
};

// Pairs a key with a pointer to the clip field it should select, so one loop can both fill the
// fields and check them.
struct KeyedField {
    const char* key;
    AudioManager::Clip AudioManager::*field;
};

// Key and field names do not always match, for instance "BoneMatchedSound" selects boneMatchSound,
// so the pairing is spelled out. The fixture assigns clips from this table, so an effect without a
// row here gets no clip and no check.
const KeyedField kEffects[] = {
    {"ButtonClick", &AudioManager::clickSound},
    {"PopupArrive", &AudioManager::popupArriveSound},
    {"PopupDepart", &AudioManager::popupDepartSound},
    {"SmallParticle", &AudioManager::smallParticleSound},
    {"BigParticle", &AudioManager::bigParticleSound},
    {"CharacterUnlockedSound", &AudioManager::characterUnlockedSound},
    {"PatientSelected", &AudioManager::patientSelectedSound},
    {"MiniGameWrong", &AudioManager::miniGameWrongSound},
    {"MiniGameCorrect", &AudioManager::miniGameCorrectSound},
    {"BadgeEarned", &AudioManager::badgeEarnedSound},
    {"WrongSound", &AudioManager::wrongSound},
    {"WoundSewed", &AudioManager::woundSewedSound},
    {"SmallClockSound", &AudioManager::smallClockSound},
    {"RendgenSound", &AudioManager::rendgenSound},
    {"BoneMatchedSound", &AudioManager::boneMatchSound},
    {"SpraySound", &AudioManager::spraySound},
    {"LaserSound", &AudioManager::laserSound},
    {"IceMelting", &AudioManager::iceMeltingSound},
    {"CottonWool", &AudioManager::cottonWoolSound},
    {"EyeDrops", &AudioManager::eyeDropsSound},
    {"CalibrateItem", &AudioManager::calibrateItemSound},
    {"CremeSound", &AudioManager::cremeSound},
    {"RaspSound", &AudioManager::raspSound},
    {"TweezersSound", &AudioManager::tweezersSound},
    {"BandageSound", &AudioManager::bandageSound},
};

// The sound service with its two channels and every clip assigned (each clip carries its key as
// its name, so the recording shows which field was played), next to the state service.
struct AudioManagerTest : ::testing::Test {
    // Declared before the world, so it is destroyed after the world that holds a pointer to it.
    RecordingAudioOutput output;
    Testing::TestWorld t;
    Quenby::GameManager& state = t.Make("GameManager").AddComponent<Quenby::GameManager>();
    Platform::SceneObject& service = t.Make("AudioManager");
    AudioManager& audio = service.AddComponent<AudioManager>();
    // Music has to be made before Effects: the service finds its channels by child position, and
    // child 1 is the effects one.
    PlaybackChannel& music = t.Make("Music", &service).AddComponent<PlaybackChannel>();
    PlaybackChannel& effects = t.Make("Effects", &service).AddComponent<PlaybackChannel>();
    Platform::SceneObject& button = t.Make("AudioButton");
    Platform::Image& buttonImage = t.Make("Icon", &button).AddComponent<Platform::Image>();
    AudioManager::Picture original = Picture("scene-given");
    InFrame& next = t.Make("Caller").AddComponent<InFrame>();

    // The service component already exists when this body runs, so clips and pictures are filled
    // in before the first frame is stepped. Only the recorded calls are cleared afterwards; the
    // list of prepared music stays, and a later test reads it.
    AudioManagerTest() {
        t.world.Audio().SetOutput(&output);
        audio.quenby = Clip("QuenbyMusic");
        audio.tavrel = Clip("TavrelMusic");
        for (const KeyedField& e : kEffects)
            audio.*e.field = Clip(e.key);
        audio.soundOnImageQuenby = Picture("on-quenby");
        audio.soundOffImageQuenby = Picture("off-quenby");
        audio.soundOnImageTavrel = Picture("on-tavrel");
        audio.soundOffImageTavrel = Picture("off-tavrel");
        buttonImage.picture = original;
        t.Frames(1);
        output.calls.clear();
    }

    // Filters the recording by channel and operation, keeping the order of the calls, so plays[1]
    // is the second play.
    std::vector<RecordingAudioOutput::Call> CallsOn(const PlaybackChannel& channel,
                                                    const std::string& op) const {
        std::vector<RecordingAudioOutput::Call> found;
        for (const auto& c : output.calls)
            if (c.channel == channel.ChannelId() && c.op == op)
                found.push_back(c);
        return found;
    }
    // Read from the output rather than from the channel, so it is the volume that really reached
    // the device side.
    float MusicVolume() const { return output.VolumeOf(music.ChannelId()); }
    float EffectsVolume() const { return output.VolumeOf(effects.ChannelId()); }
    std::string ButtonPicture() const {
        return buttonImage.picture ? buttonImage.picture->path : std::string();
    }

    // Starts the fade in the next frame, then steps frame by frame and checks both channels
    // against the eased curve. Returns the number of frames, the starting one included, until
    // both sit at exactly the end volume (two more frames are stepped for the fade to end).
    int StepThroughFade(std::function<void()> start, float from, float to, double duration) {
        // Running the call inside a frame makes the first easing step fall in that same frame,
        // which is why step 0 already expects p above zero.
        next.call = std::move(start);
        // A few spare frames allow for rounding: a 0.5 s fade should take 30 frames and gets 35
        // before the loop gives up.
        const int limit = static_cast<int>(duration * 60) + 5;
        for (int k = 0; k < limit; ++k) {
            t.Frames(1);
            // One easing step a frame, the first in the starting frame.
            const double p = std::min(1.0, (k + 1) / (60 * duration));
            // Smoothstep between the two volumes. For a 0.5 s fade from 1 to 0, step 0 has p =
            // 1/30 and expects about 0.9967, step 14 has p = 0.5 and expects 0.5, and step 29 has
            // p = 1 and expects 0.
            const double eased = from + (to - from) * p * p * (3 - 2 * p);
            EXPECT_NEAR(MusicVolume(), eased, 1e-4) << "step " << k;
            EXPECT_NEAR(EffectsVolume(), eased, 1e-4) << "step " << k;
            // Compared exactly, not nearly: a fade must land on the end volume itself.
            if (MusicVolume() == to && EffectsVolume() == to) {
                // Rounding may leave the fade one more easing step before its last one, which
                // only settles the music.
                t.Frames(2);
                EXPECT_EQ(MusicVolume(), to);
                EXPECT_EQ(EffectsVolume(), to);
                return k + 1;
            }
        }
        // The end volume was not reached in time; -1 fails the frame count check of the caller.
        return -1;
    }
};

TEST_F(AudioManagerTest, EveryKeyPlaysItsOwnClipOnceOnTheEffectsChannel) {
    for (const KeyedField& e : kEffects) {
        output.calls.clear();
        audio.PlayAudiClip(e.key, false);
        const auto once = CallsOn(effects, "once");
        ASSERT_EQ(once.size(), 1u) << e.key;
        EXPECT_EQ(once[0].clip, e.key);
        // One-shots may come with volume calls on the same channel, but nothing else, such as a
        // stop or any call on the music channel.
        EXPECT_EQ(output.calls.size(), once.size() + CallsOn(effects, "volume").size());
    }
}

TEST_F(AudioManagerTest, UnknownMiscasedOrUnassignedKeysPlayNothing) {
    // Makes "WrongSound" a known key without a clip, next to keys that differ by case, by a
    // trailing space or altogether.
    audio.wrongSound = nullptr;
    for (const char* key : {"buttonclick", "ButtonClick ", "", "Nope", "WrongSound"}) {
        audio.PlayAudiClip(key, false);
        audio.PlayAudiClip(key, true);
    }
    t.Frames(1);
    EXPECT_TRUE(output.calls.empty());
    // Half of the calls asked for a loop, so a rejected key must also leave the loop flag alone.
    EXPECT_FALSE(effects.loop);
}

TEST_F(AudioManagerTest, OneShotsOverlapAndOneLoopReplacesAnother) {
    audio.PlayAudiClip("SpraySound", true);
    audio.PlayAudiClip("SmallParticle", false);
    audio.PlayAudiClip("BigParticle", false);
    EXPECT_EQ(CallsOn(effects, "once").size(), 2u);
    EXPECT_TRUE(CallsOn(effects, "stop").empty());  // the loop goes on under the one-shots

    audio.PlayAudiClip("EyeDrops", true);
    const auto plays = CallsOn(effects, "play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "EyeDrops");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_TRUE(effects.IsPlaying());

    audio.StopPlayAudio();
    // The count covers the whole test, so replacing the first loop by "EyeDrops" recorded no stop
    // of its own.
    EXPECT_EQ(CallsOn(effects, "stop").size(), 1u);
    EXPECT_FALSE(effects.IsPlaying());
    EXPECT_FALSE(effects.loop);
    EXPECT_TRUE(CallsOn(music, "play").empty());
}

TEST_F(AudioManagerTest, MusicFollowsTheSelectedGameWithoutStarting) {
    struct Case {
        Game game;
        const char* clip;
    };
    // Pellan has no clip of its own here and is expected to end up with Quenby's music.
    for (const Case& c : {Case{Game::Tavrel, "TavrelMusic"}, Case{Game::Quenby, "QuenbyMusic"},
                          Case{Game::Pellan, "QuenbyMusic"}}) {
        state.SetSelectedGameToPlay(c.game);
        audio.UpdateBackgroundMusic();
        ASSERT_TRUE(music.clip);
        EXPECT_EQ(music.clip->key, c.clip);
    }
    EXPECT_FALSE(music.IsPlaying());

    // Changing the clip left the channel silent; this call, with true passed, is what starts it,
    // and it plays the last clip chosen.
    audio.FadeInBackgroundMusic(3, true);
    const auto plays = CallsOn(music, "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "QuenbyMusic");
}

// Both games' music is told to the output ahead, once a file, and to an output that comes later
// (the sound device opens after the first frame).
TEST_F(AudioManagerTest, BothGamesMusicIsPreparedAheadOnceAndForALateOutput) {
    const std::vector<std::string> both = {"QuenbyMusic", "TavrelMusic"};
    EXPECT_EQ(output.prepared, both);
    // Neither a clip that was already prepared nor a null one may add an entry.
    t.world.Audio().Prepare(audio.tavrel);
    t.world.Audio().Prepare(nullptr);
    EXPECT_EQ(output.prepared, both);
    RecordingAudioOutput late;
    // A new output is told the whole list at once, without a frame being stepped.
    t.world.Audio().SetOutput(&late);
    EXPECT_EQ(late.prepared, both);
    EXPECT_TRUE(late.calls.empty()) << "prepared, not played";
}

TEST_F(AudioManagerTest, FadesEaseBothChannelsAndEndOnTimeAtTheEndVolume) {
    struct Case {
        const char* what;
        float from, to;
        double duration;
    };
    // The cases run on one fixture, so order matters. The third starts with both channels already
    // at 1 and still expects the curve from 0, since a fade-in begins at silence whatever the
    // current volume.
    for (const Case& c : {Case{"out 0.5 s", 1, 0, 0.5}, Case{"in 1.2 s", 0, 1, 1.2},
                          Case{"in 3 s", 0, 1, 3.0}, Case{"out 3 s", 1, 0, 3.0}}) {
        const auto seconds = static_cast<float>(c.duration);
        const int frames = StepThroughFade(
            [&] {
                if (c.to > c.from)
                    audio.FadeInBackgroundMusic(seconds, false);
                else
                    audio.FadeOutBackgroundMusic(seconds);
            },
            c.from, c.to, c.duration);
        // 0.5, 1.2 and 3 s should take 30, 72 and 180 frames, give or take one for rounding.
        EXPECT_NEAR(frames, c.duration * 60, 1) << c.what;
    }
}

TEST_F(AudioManagerTest, TheAudioButtonSwitchesSoundOffAndOnWithTheGamesPictures) {
    struct Case {
        Game game;
        const char* off;
        const char* on;
    };
    // Pellan has no pictures of its own, so the button must keep the one it had. Each case ends
    // with sound on, which is where the next one starts.
    for (const Case& c : {Case{Game::Quenby, "off-quenby", "on-quenby"},
                          Case{Game::Tavrel, "off-tavrel", "on-tavrel"},
                          Case{Game::Pellan, "scene-given", "scene-given"}}) {
        auto press = [&] { audio.ToggleAudio(&button); };
        state.SetSelectedGameToPlay(c.game);
        // Undoes the picture left by the previous case, which would otherwise show up in the
        // Pellan one.
        buttonImage.picture = original;

        EXPECT_NEAR(StepThroughFade(press, 1, 0, 0.5), 30, 1);
        EXPECT_TRUE(audio.IsAudioTurnedOff());
        EXPECT_EQ(ButtonPicture(), c.off);

        EXPECT_NEAR(StepThroughFade(press, 0, 1, 1.2), 72, 1);
        EXPECT_FALSE(audio.IsAudioTurnedOff());
        EXPECT_EQ(ButtonPicture(), c.on);
    }
}

TEST_F(AudioManagerTest, EnteringAGameWhileSoundIsOffRestoresVolumeButKeepsTheOffFlag) {
    audio.ToggleAudio(&button);
    // Slightly longer than the 0.5 s fade-out, so silence is reached before the game is entered.
    t.Seconds(0.6);
    ASSERT_EQ(MusicVolume(), 0);

    auto enterQuenby = [&] {
        audio.UpdateBackgroundMusic();
        audio.FadeInBackgroundMusic(3, true);
    };
    EXPECT_NEAR(StepThroughFade(enterQuenby, 0, 1, 3), 180, 1);
    EXPECT_TRUE(audio.IsAudioTurnedOff());

    // The next press therefore switches sound "on": the 1.2 s fade-in and the sound-on picture.
    EXPECT_NEAR(StepThroughFade([&] { audio.ToggleAudio(&button); }, 0, 1, 1.2), 72, 1);
    EXPECT_FALSE(audio.IsAudioTurnedOff());
    EXPECT_EQ(ButtonPicture(), "on-quenby");
}

TEST_F(AudioManagerTest, ANewFadeStopsTheOneRunningSoTheLastRequestWins) {
    struct Case {
        const char* what;
        std::function<void()> first;
        double after;  // seconds before the audio button is pressed
    };
    // In the first case the button is pressed 1 s into a 3 s fade-in, in the second 0.3 s into a
    // 1.2 s one, so an earlier fade is still running each time.
    const Case cases[] = {
        {"off during the 3 s music fade-in", [&] { audio.FadeInBackgroundMusic(3, true); }, 1},
        {"off then on then off within 1.2 s",
         [&] {
             audio.ToggleAudio(&button);
             audio.ToggleAudio(&button);
         },
         0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio.ToggleAudio(&button);  // the flag starts each case as "on"
        t.Seconds(2);
        // The first case enters with sound on, so the press above turned it off and a second one
        // is needed. The second case enters with sound off and skips this. Each 2 s wait outlasts
        // the longest button fade, 1.2 s.
        if (audio.IsAudioTurnedOff()) {
            audio.ToggleAudio(&button);
            t.Seconds(2);
        }
        c.first();
        t.Seconds(c.after);
        audio.ToggleAudio(&button);
        ASSERT_TRUE(audio.IsAudioTurnedOff());
        // Long enough for an earlier fade-in that was not stopped to finish and bring the volume
        // back to 1, which the checks below would catch.
        t.Seconds(4);
        EXPECT_EQ(MusicVolume(), 0) << "the button says off";
        EXPECT_EQ(EffectsVolume(), 0);
    }
}

TEST_F(AudioManagerTest, SoundOffSilencesByVolumeOnly) {
    audio.PlayAudiClip("RaspSound", true);
    audio.ToggleAudio(&button);
    t.Seconds(1);
    EXPECT_EQ(EffectsVolume(), 0);
    EXPECT_TRUE(effects.IsPlaying());
    EXPECT_TRUE(CallsOn(effects, "stop").empty());
    // A one-shot asked for while sound is off still reaches the output; only the channel volume
    // keeps it unheard.
    audio.PlayAudiClip("ButtonClick", false);
    EXPECT_EQ(CallsOn(effects, "once").size(), 1u);
}

}  // namespace

namespace {

// The service gets a single child, so position 0 is filled and position 1, counted from zero, is
// the only problem reported. No frame is stepped: the check works on the bare layout.
TEST(AudioManagerLayout, NamesEachChildThatLacksItsChannel) {
    Testing::TestWorld t;
    auto& service = t.Make("AudioManager");
    auto& audio = service.AddComponent<AudioManager>();
    t.Make("Music", &service).AddComponent<Platform::PlaybackChannel>();
    std::vector<std::string> problems;
    audio.CheckLayout(problems);
    EXPECT_EQ(
        problems,
        (std::vector<std::string>{"AudioManager: child 1 needs a PlaybackChannel (effects)"}));
}

}  // namespace
