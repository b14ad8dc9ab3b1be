// Sound on SDL2_mixer with SDL's dummy sound driver: voices, overlapping one-shots, volumes.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "SdlTestSupport.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/Log.h"
#include "platform/sdl/MixerOutput.h"

using namespace Platform;

namespace {

// A mono 16 bit tone of `seconds`.
std::string ToneFile(const std::string& name, double seconds) {
    // Three seconds make 132300 samples, or 264600 bytes of sound at two bytes each.
    const uint32_t rate = 44100, samples = static_cast<uint32_t>(rate * seconds);
    std::string data;
    // Writes the lowest byte first, as WAV files need on any machine: 44100 (0xAC44) in four bytes
    // becomes 44 AC 00 00.
    auto put = [&data](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    data += "RIFF";
    put(36 + samples * 2, 4);
    data += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    data += "data";
    put(samples * 2, 4);
    // The value goes through int16_t first so that negative samples keep their two's complement
    // bits: -1 is written as FF FF.
    for (uint32_t i = 0; i < samples; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))), 2);
    return SdlTesting::WriteFile(name, data);
}

TEST(SdlSound, VoicesPerChannelOneShotsOverlapAndVolumesFollowTheChannel) {
    SdlTesting::UseDummyDrivers();
    auto out = MixerOutput::Open();
    ASSERT_NE(out, nullptr);
    AudioClip music, pop;
    music.key = "Music";
    // Three seconds is long enough for the sounds to be still playing when they are counted.
    music.file = ToneFile("music.wav", 3);
    pop.key = "Pop";
    pop.file = ToneFile("pop.wav", 3);

    out->Play(1, music, true, 0.5f);
    out->Play(2, music, false, 1);
    out->PlayOnce(1, pop, 0.5f);
    out->PlayOnce(1, pop, 1);
    EXPECT_EQ(out->LoadedCount(), 2u) << "each file loaded once";
    EXPECT_EQ(Mix_Playing(-1), 4) << "two voices and two overlapping one-shots";

    // The mixer's first channels form the pool for one-shots and the voices follow, so channel 1
    // has its voice right after the pool.
    const int voice1 = MixerOutput::kOneShotChannels, voice2 = voice1 + 1;
    // Passing -1 asks for the volume without changing it. Half of MIX_MAX_VOLUME (128) is 64.
    EXPECT_EQ(Mix_Volume(voice1, -1), 64);
    out->SetVolume(1, 0.25f);
    EXPECT_EQ(Mix_Volume(voice1, -1), 32);
    EXPECT_EQ(Mix_Volume(voice2, -1), MIX_MAX_VOLUME) << "another channel keeps its volume";
    // The one-shot's own 0.5 is multiplied by the channel's new 0.25: 128 x 0.125 = 16. The second
    // one-shot, played at 1, gets 32.
    EXPECT_EQ(Mix_Volume(0, -1), 16) << "a one-shot at half the channel's volume";
    EXPECT_EQ(Mix_Volume(1, -1), 32);

    out->Stop(1);
    EXPECT_FALSE(Mix_Playing(voice1));
    EXPECT_TRUE(Mix_Playing(voice2));
    EXPECT_EQ(Mix_Playing(-1), 3) << "one-shots play out";

    // More one-shots than the pool holds: the oldest give way, the voices stay.
    for (int i = 0; i < MixerOutput::kOneShotChannels + 3; ++i)
        out->PlayOnce(2, pop, 1);
    EXPECT_TRUE(Mix_Playing(voice2));
    // The pool is full and channel 2 still has its voice. Channel 1 was stopped, hence the one
    // extra.
    EXPECT_EQ(Mix_Playing(-1), MixerOutput::kOneShotChannels + 1);

    AudioClip missing;
    missing.key = "Missing";
    missing.file = "/nonexistent.wav";
    LogCapture log;
    out->PlayOnce(3, missing, 1);
    out->Play(3, missing, true, 1);
    // The file is asked for twice, as a one-shot and as a voice, but its failure is logged once.
    EXPECT_EQ(log.Count("/nonexistent.wav"), 1u);
}

// The music (Ogg Vorbis) is decoded aside: the channel starts it once it is ready, at the volume
// it has by then, and a channel stopped meanwhile stays silent.
TEST(SdlSound, OggMusicIsDecodedAsideAndStartsOnceReady) {
    SdlTesting::UseDummyDrivers();
    AssetStore assets(AssetStore::DefaultRoots());
    AudioClip music;
    music.key = "MusicQuenby";
    music.file = assets.Resolve("sounds/MusicQuenby.ogg");
    ASSERT_FALSE(music.file.empty()) << "the synthesised music is built with the program";
    auto out = MixerOutput::Open();
    ASSERT_NE(out, nullptr);
    const int voice1 = MixerOutput::kOneShotChannels, voice2 = voice1 + 1;
    out->Play(1, music, true, 1);
    out->Play(2, music, true, 1);
    // Stop and SetVolume come before Finish, so the starting volume of 1 must have given way to
    // 0.5, which is 64 of 128.
    out->Stop(2);
    out->SetVolume(1, 0.5f);
    out->Finish();
    EXPECT_EQ(out->LoadedCount(), 1u);
    EXPECT_TRUE(Mix_Playing(voice1));
    EXPECT_EQ(Mix_Volume(voice1, -1), 64);
    EXPECT_FALSE(Mix_Playing(voice2)) << "stopped before it was ready";
    std::string error;
    auto asset = assets.GetClip("sounds/MusicQuenby", error);
    ASSERT_TRUE(asset) << error;
    const Mix_Chunk* decoded = Mix_GetChunk(voice1);
    ASSERT_NE(decoded, nullptr);
    // One second is 44100 x 4 = 176400 bytes. The 8 bytes of tolerance allow for two sample frames
    // of rounding in the length.
    EXPECT_NEAR(decoded->alen, asset->length * 44100 * 4, 8)
        << "the whole file, in the device's two channels of 16 bits";
    // There is no Finish this time: the decoded music is kept, so the voice must play as soon as
    // Play returns.
    out->Play(2, music, false, 1);
    EXPECT_TRUE(Mix_Playing(voice2)) << "decoded once, then at once";
}

}  // namespace
