#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "synth/Buffer.h"
#include "synth/Envelope.h"
#include "synth/Loop.h"
#include "synth/Pitch.h"
#include "synth/Sequencer.h"
#include "synth/SoundCatalog.h"
#include "synth/SynthCommand.h"
#include "synth/WavFile.h"

using namespace Synth;
namespace fs = std::filesystem;

namespace {

Buffer Ramp(size_t n) {
    Buffer b;
    for (size_t i = 0; i < n; ++i)
        b.samples.push_back(static_cast<float>(i + 1));
    return b;
}

TEST(SynthPartsTest, MixDropsOrWrapsWhatRunsPastTheEnd) {
    Buffer dropped(10.0 / SampleRate), wrapped(10.0 / SampleRate);
    dropped.Mix(Ramp(4), 8.0 / SampleRate);
    wrapped.Mix(Ramp(4), 8.0 / SampleRate, 0.5f, true);
    EXPECT_EQ(dropped.samples, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(wrapped.samples, (std::vector<float>{1.5f, 2, 0, 0, 0, 0, 0, 0, 0.5f, 1}));
    // A sound longer than the loop wraps round more than once; one before the start is clipped.
    Buffer loop(3.0 / SampleRate), clipped(3.0 / SampleRate);
    loop.Mix(Ramp(7), 0, 1, true);
    clipped.Mix(Ramp(4), -2.0 / SampleRate);
    EXPECT_EQ(loop.samples, (std::vector<float>{1 + 4 + 7, 2 + 5, 3 + 6}));
    EXPECT_EQ(clipped.samples, (std::vector<float>{3, 4, 0}));
}

TEST(SynthPartsTest, EnvelopeRisesSmoothlyAndEndsInSilence) {
    Envelope e = Envelope::Held(0.01, 0.1, 0.05, 0.5);
    e.decay = 0.05;
    EXPECT_EQ(e.At(0), 0);
    EXPECT_NEAR(e.At(0.005), 0.5, 1e-9);  // half way up the half cosine
    EXPECT_NEAR(e.At(0.01), 1, 1e-9);
    EXPECT_NEAR(e.At(0.0999), 0.5, 0.01);  // settled on the sustain level
    EXPECT_LT(e.At(0.1499), 1e-3);
    EXPECT_DOUBLE_EQ(e.Length(), 0.15);
    EXPECT_EQ(e.At(e.Length()), 0);
    // Released before the rise is over: it falls from where it got to, without a step.
    Envelope early = Envelope::Held(0.1, 0.02, 0.05);
    EXPECT_NEAR(early.At(0.0201), early.At(0.0199), 1e-3);
}

TEST(SynthPartsTest, PitchNamesAndNumbers) {
    EXPECT_EQ(Pitch::Number("A4"), 69);
    EXPECT_EQ(Pitch::Number("C4"), 60);
    EXPECT_EQ(Pitch::Number("c#5"), 73);
    EXPECT_EQ(Pitch::Number("Bb3"), 58);
    EXPECT_EQ(Pitch::Number("bb3"), 58);
    for (const char* bad : {"", "H2", "C", "C#", "C10", "C4x"})
        EXPECT_EQ(Pitch::Number(bad), -1) << bad;
    EXPECT_DOUBLE_EQ(Pitch::Hz(69), 440);
    EXPECT_NEAR(Pitch::Hz(std::string_view("C4")), 261.626, 1e-3);
}

// A sine whose period does not divide the loop: cut straight it would jump at the join; the
// crossfaded loop runs on smoothly from its last sample to its first.
TEST(SynthPartsTest, CrossfadedLoopJoinsSmoothly) {
    Buffer source(0.5);
    for (size_t i = 0; i < source.Size(); ++i)
        source[i] = static_cast<float>(0.5 * std::sin(2 * Pi * 333.3 * i / SampleRate));
    const double largestStep = 0.5 * 2 * Pi * 333.3 / SampleRate;
    Buffer plain = Loop::Crossfade(source, 0.05, 0.2, 0, false);
    ASSERT_EQ(plain.Size(), static_cast<size_t>(0.2 * SampleRate));
    EXPECT_GT(std::fabs(plain[0] - plain[plain.Size() - 1]), 2 * largestStep);

    Buffer loop = Loop::Crossfade(source, 0.05, 0.2, 0.05, false);
    ASSERT_EQ(loop.Size(), plain.Size());
    EXPECT_LT(std::fabs(loop[0] - loop[loop.Size() - 1]), 1.1 * largestStep);

    Loop::StartAtZeroCrossing(loop);
    EXPECT_LT(loop[loop.Size() - 1], 0);
    EXPECT_GE(loop[0], 0);
    EXPECT_LT(std::fabs(loop[0]), largestStep);
}

TEST(SynthPartsTest, SequencerPlacesNotesOnTheirBeatsAndWrapsTails) {
    // 120 beats a minute: a beat is half a second; the loop is 4 beats.
    Sequencer s(120, 4);
    Instrument plain;
    plain.attack = 0.005;
    plain.release = 0.05;
    ASSERT_TRUE(s.Add(plain, "r:1 a4 | c4+e4+g4:0.5 r:0.5 a4:1.5"));
    EXPECT_EQ(s.NoteCount(), 5u);
    auto quiet = [&](double from, double to) {
        float peak = 0;
        for (size_t i = static_cast<size_t>(from * SampleRate);
             i < static_cast<size_t>(to * SampleRate); ++i)
            peak = std::max(peak, std::fabs(s.Mix()[i]));
        return peak < 1e-4f;
    };
    // The last note, from beat 3 for one and a half beats (held 0.9 of that, then released),
    // rings on past the loop's end into its start, then the loop is silent until beat 1.
    const double tail = 1.5 + 0.75 * 0.9 + 0.05 - 2.0;
    EXPECT_FALSE(quiet(0, tail - 0.01));
    EXPECT_TRUE(quiet(tail + 0.001, 0.5));
    EXPECT_FALSE(quiet(0.5, 0.6));
    // The chord on beat 2 (half a beat) is over before the rest after it ends.
    EXPECT_FALSE(quiet(1.0, 1.2));
    EXPECT_TRUE(quiet(1.0 + 0.25 * 0.9 + 0.05 + 0.001, 1.5));

    for (const char* bad : {"q4", "a4:0", "a4:x", "a4+:1", "a4:-1"})
        EXPECT_FALSE(s.Add(plain, bad)) << bad;
    EXPECT_EQ(s.NoteCount(), 5u);
}

TEST(SynthPartsTest, WavRoundTripAndRefusals) {
    Buffer b(0.001);
    b[0] = 0.5f;
    b[1] = -2;  // clamped, never wrapped round
    std::vector<uint8_t> bytes = WavFile::Encode(b);
    ASSERT_EQ(bytes.size(), 44 + 2 * b.Size());
    std::vector<int16_t> samples;
    std::string error;
    ASSERT_TRUE(WavFile::Decode(bytes, samples, error)) << error;
    ASSERT_EQ(samples.size(), b.Size());
    EXPECT_EQ(samples[0], 16384);
    EXPECT_EQ(samples[1], -32767);

    std::vector<uint8_t> stereo = bytes;
    stereo[22] = 2;
    EXPECT_FALSE(WavFile::Decode(stereo, samples, error));
    EXPECT_FALSE(
        WavFile::Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30), samples, error));
    EXPECT_FALSE(WavFile::Decode({'R', 'I', 'F', 'F'}, samples, error));
}

struct SynthCommandTest : ::testing::Test {
    // A folder of this test process's own: ctest runs the tests of this suite side by side.
    fs::path dir =
        fs::path(::testing::TempDir()) / ("clinic_synth_test-" + std::to_string(::getpid()));
    std::ostringstream out, err;

    SynthCommandTest() { fs::remove_all(dir); }
    ~SynthCommandTest() override { fs::remove_all(dir); }
};

TEST_F(SynthCommandTest, ListsEveryKeyWithItsLength) {
    EXPECT_EQ(SynthCommand::Run({"--list"}, out, err), 0);
    std::istringstream lines(out.str());
    std::string key, kind;
    double seconds;
    size_t count = 0;
    while (lines >> key >> kind >> seconds) {
        lines.ignore(8, '\n');
        const SoundRecipe* r = SoundCatalog::Find(key);
        ASSERT_NE(r, nullptr) << key;
        EXPECT_EQ(kind, SoundKindName(r->kind));
        EXPECT_NEAR(seconds, r->seconds, 0.001);
        ++count;
    }
    EXPECT_EQ(count, SoundCatalog::All().size());
}

TEST_F(SynthCommandTest, WritesTheKeysAskedFor) {
    ASSERT_EQ(SynthCommand::Run({dir.string(), "ButtonClick", "EyeDrops"}, out, err), 0)
        << err.str();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WavFile::Read((dir / "EyeDrops.wav").string(), bytes, error)) << error;
    EXPECT_TRUE(bytes == WavFile::Encode(SoundCatalog::Render(*SoundCatalog::Find("EyeDrops"))));
}

TEST_F(SynthCommandTest, RefusesUnknownKeysAndOptionsWithoutWriting) {
    EXPECT_EQ(SynthCommand::Run({dir.string(), "ButtonClick", "Buttonclick"}, out, err), 1);
    EXPECT_NE(err.str().find("\"Buttonclick\""), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(SynthCommand::Run({"--lst"}, out, err), 2);
    EXPECT_EQ(SynthCommand::Run({}, out, err), 2);
}

}  // namespace
