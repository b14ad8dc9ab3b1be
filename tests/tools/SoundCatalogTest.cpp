#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synth/OggFile.h"
#include "synth/SoundCatalog.h"
#include "synth/WavFile.h"

using namespace Synth;

namespace {

// Every sound the game plays, with what it must be.
struct Expected {
    const char* key;
    SoundKind kind;
};

const Expected Sounds[] = {
    {"ButtonClick", SoundKind::Effect},      {"PopupArrive", SoundKind::Effect},
    {"PopupDepart", SoundKind::Effect},      {"SmallParticle", SoundKind::Effect},
    {"BigParticle", SoundKind::Effect},      {"CharacterUnlockedSound", SoundKind::Effect},
    {"PatientSelected", SoundKind::Effect},  {"MiniGameWrong", SoundKind::Effect},
    {"MiniGameCorrect", SoundKind::Effect},  {"BadgeEarned", SoundKind::Effect},
    {"WrongSound", SoundKind::Effect},       {"WoundSewed", SoundKind::Effect},
    {"SmallClockSound", SoundKind::Effect},  {"RendgenSound", SoundKind::Effect},
    {"BoneMatchedSound", SoundKind::Effect}, {"SpraySound", SoundKind::Loop},
    {"LaserSound", SoundKind::Effect},       {"IceMelting", SoundKind::Effect},
    {"CottonWool", SoundKind::Effect},       {"EyeDrops", SoundKind::Loop},
    {"CalibrateItem", SoundKind::Effect},    {"CremeSound", SoundKind::Loop},
    {"RaspSound", SoundKind::Loop},          {"TweezersSound", SoundKind::Effect},
    {"BandageSound", SoundKind::Effect},     {"MusicQuenby", SoundKind::Music},
    {"MusicTavrel", SoundKind::Music},
};

struct Made {
    const SoundRecipe* recipe;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> samples;  // read back from the bytes
};

// Each sound made once for the whole binary, read back from its file's bytes (the music from
// Ogg Vorbis, so that every check below also holds for what the game decodes).
const std::vector<Made>& AllMade() {
    static const std::vector<Made> made = [] {
        std::vector<Made> out;
        for (const SoundRecipe& r : SoundCatalog::All()) {
            Made m{&r, SoundCatalog::Encode(r, SoundCatalog::Render(r)), {}};
            std::string error;
            if (r.kind == SoundKind::Music) {
                int rate = 0;
                EXPECT_TRUE(OggFile::Decode(m.bytes, m.samples, rate, error))
                    << r.key << ": " << error;
                EXPECT_EQ(rate, SampleRate) << r.key;
            } else {
                EXPECT_TRUE(WavFile::Decode(m.bytes, m.samples, error)) << r.key << ": " << error;
            }
            out.push_back(std::move(m));
        }
        return out;
    }();
    return made;
}

const Made& MadeOf(const std::string& key) {
    for (const Made& m : AllMade())
        if (m.recipe->key == key)
            return m;
    ADD_FAILURE() << "no sound " << key;
    static const Made none{};
    return none;
}

double Db(double linear) {
    return 20 * std::log10(linear);
}

double PeakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak / 32767.0;
}

double RmsOf(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size())) / 32767.0;
}

// How far the worst bend in the waveform stands out from the bends around it. A click, whether
// a jump or a sudden kink, bends the wave many times more sharply than its neighbourhood does;
// the bend at a sample is its second difference, measured against the RMS of the second
// differences within 64 samples on either side. Bends under 0.05 % of full scale are too
// small to hear and never count. `circular` also looks across the join from the last sample to the
// first, with neighbours from both ends, as a loop plays it.
double WorstSpike(const std::vector<int16_t>& s, bool circular, size_t& at) {
    const long n = static_cast<long>(s.size()), w = 64;
    auto sample = [&](long i) { return s[static_cast<size_t>((i % n + n) % n)] / 32767.0; };
    // Bends at samples 1..n-2, or at every sample of a loop.
    const long first = circular ? 0 : 1, last = circular ? n - 1 : n - 2;
    std::vector<double> bend(static_cast<size_t>(n), 0.0);
    for (long i = first; i <= last; ++i)
        bend[static_cast<size_t>(i)] = sample(i + 1) - 2 * sample(i) + sample(i - 1);
    auto sq = [&](long i) {
        if (circular)
            i = (i % n + n) % n;
        if (i < first || i > last)
            return 0.0;
        return bend[static_cast<size_t>(i)] * bend[static_cast<size_t>(i)];
    };
    double window = 0;  // sum of squares from i - w to i + w
    for (long i = first - w; i <= first + w; ++i)
        window += sq(i);
    double worst = 0;
    for (long i = first; i <= last; ++i) {
        double b = std::fabs(bend[static_cast<size_t>(i)]);
        double around = std::sqrt(std::max(0.0, window - b * b) / (2 * w));
        if (b > 0.0005 && around > 0 && b / around > worst) {
            worst = b / around;
            at = static_cast<size_t>(i);
        }
        window += sq(i + w + 1) - sq(i - w);
    }
    return worst;
}

TEST(SoundCatalogTest, HasEveryKeyOfTheGameAndNoOther) {
    ASSERT_EQ(SoundCatalog::All().size(), std::size(Sounds));
    for (const Expected& e : Sounds) {
        const SoundRecipe* r = SoundCatalog::Find(e.key);
        ASSERT_NE(r, nullptr) << e.key;
        EXPECT_EQ(r->kind, e.kind) << e.key;
    }
    EXPECT_EQ(SoundCatalog::Find("buttonclick"), nullptr);
    EXPECT_EQ(SoundCatalog::Find(""), nullptr);
}

TEST(SoundCatalogTest, EverySoundHasASaneLengthAndLevel) {
    for (const Expected& e : Sounds) {
        SCOPED_TRACE(e.key);
        const Made& m = MadeOf(e.key);
        ASSERT_NE(m.recipe, nullptr);
        double seconds = static_cast<double>(m.samples.size()) / SampleRate;
        EXPECT_EQ(m.samples.size(), SoundCatalog::SampleCount(*m.recipe));
        EXPECT_NEAR(seconds, m.recipe->seconds, 1.0 / SampleRate);
        for (int16_t v : m.samples)
            ASSERT_LT(std::abs(static_cast<int>(v)), 32767) << "full scale";
        double peak = Db(PeakOf(m.samples));
        if (e.kind == SoundKind::Music) {
            EXPECT_GE(seconds, 30);
            EXPECT_LE(seconds, 60);
            EXPECT_NEAR(peak, -6, 1);
        } else {
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 0.8);
            EXPECT_GE(peak, -9);
            EXPECT_LE(peak, -3);
        }
    }
}

// A one-shot starts softly from silence and ends in silence: no click at either end.
TEST(SoundCatalogTest, EffectsStartSoftlyAndEndInSilence) {
    for (const Expected& e : Sounds) {
        if (e.kind != SoundKind::Effect)
            continue;
        SCOPED_TRACE(e.key);
        const std::vector<int16_t>& s = MadeOf(e.key).samples;
        ASSERT_GT(s.size(), 100u);
        EXPECT_EQ(s.front(), 0);
        EXPECT_EQ(s.back(), 0);
        std::vector<int16_t> firstMs(s.begin(), s.begin() + SampleRate / 1000);
        EXPECT_LT(PeakOf(firstMs), PeakOf(s) * 0.5) << "sudden start";
        size_t at = 0;
        EXPECT_LT(WorstSpike(s, false, at), 8) << "click at sample " << at;
    }
}

// Loops and music play round and round: the last sample runs on into the first without a jump,
// and no step anywhere in the loop, the join included, stands out as a click.
TEST(SoundCatalogTest, LoopsJoinWithoutAClick) {
    for (const Expected& e : Sounds) {
        if (e.kind == SoundKind::Effect)
            continue;
        SCOPED_TRACE(e.key);
        const std::vector<int16_t>& s = MadeOf(e.key).samples;
        ASSERT_GT(s.size(), 1000u);
        EXPECT_LT(std::abs(s.back() - s.front()) / 32767.0, PeakOf(s) * 0.05);
        size_t at = 0;
        EXPECT_LT(WorstSpike(s, true, at), 8) << "click at sample " << at << " of " << s.size();
    }
}

TEST(SoundCatalogTest, MusicPlaysAboutTenDecibelsUnderTheEffects) {
    double effects = 0, music = 0;
    int effectCount = 0, musicCount = 0;
    for (const Made& m : AllMade()) {
        double db = Db(RmsOf(m.samples));
        if (m.recipe->kind == SoundKind::Music) {
            music += db;
            ++musicCount;
        } else {
            effects += db;
            ++effectCount;
        }
    }
    ASSERT_EQ(musicCount, 2);
    // As the game mixes them: the music at its channel's gain.
    double gap = effects / effectCount - (music / musicCount + SoundCatalog::MusicMixDb);
    EXPECT_GT(gap, 8);
    EXPECT_LT(gap, 12);
}

// Onsets: 10 ms frames whose energy of change (the first difference, which the attacks of
// notes and hits are made of) jumps to twice the mean of the 50 ms before it, and at least a
// hundredth of the loop's loudest frame; frames closer than 60 ms count once.
std::vector<double> OnsetTimes(const std::vector<int16_t>& s) {
    const size_t frame = SampleRate / 100;
    std::vector<double> energy;
    for (size_t at = 1; at + frame <= s.size(); at += frame) {
        double e = 0;
        for (size_t i = at; i < at + frame; ++i) {
            double d = (s[i] - s[i - 1]) / 32767.0;
            e += d * d;
        }
        energy.push_back(e);
    }
    const double loudest = *std::max_element(energy.begin(), energy.end());
    std::vector<double> onsets;
    for (size_t i = 5; i < energy.size(); ++i) {
        double before = 0;
        for (size_t k = i - 5; k < i; ++k)
            before += energy[k] / 5;
        double t = static_cast<double>(i) / 100;
        if (energy[i] > 2 * before && energy[i] > loudest / 100 &&
            (onsets.empty() || t - onsets.back() > 0.06))
            onsets.push_back(t);
    }
    return onsets;
}

// A beat a child can clap to: at least two onsets a second, all through the loop (every
// four-second stretch has its share).
TEST(SoundCatalogTest, MusicHasABeatAChildCanClapTo) {
    for (const Made& m : AllMade()) {
        if (m.recipe->kind != SoundKind::Music)
            continue;
        SCOPED_TRACE(std::string(m.recipe->key));
        const std::vector<double> onsets = OnsetTimes(m.samples);
        const double seconds = static_cast<double>(m.samples.size()) / SampleRate;
        EXPECT_GE(static_cast<double>(onsets.size()) / seconds, 2);
        for (double from = 0; from + 4 <= seconds; from += 4) {
            auto n = std::count_if(onsets.begin(), onsets.end(),
                                   [&](double t) { return t >= from && t < from + 4; });
            EXPECT_GE(n, 8) << "from " << from << " s";
        }
        std::printf("%s: %.1f s, peak %.1f dBFS, RMS %.1f dBFS, %.1f onsets a second\n",
                    std::string(m.recipe->key).c_str(), seconds, Db(PeakOf(m.samples)),
                    Db(RmsOf(m.samples)), static_cast<double>(onsets.size()) / seconds);
    }
}

TEST(SoundCatalogTest, MakesTheSameBytesEveryTime) {
    for (const Made& m : AllMade()) {
        SCOPED_TRACE(std::string(m.recipe->key));
        EXPECT_TRUE(SoundCatalog::Encode(*m.recipe, SoundCatalog::Render(*m.recipe)) == m.bytes);
    }
}

// The music is what the browser downloads most of: compressed, it stays small.
TEST(SoundCatalogTest, MusicIsStoredCompressed) {
    for (const Made& m : AllMade()) {
        if (m.recipe->kind != SoundKind::Music)
            continue;
        SCOPED_TRACE(std::string(m.recipe->key));
        EXPECT_EQ(SoundCatalog::FileName(*m.recipe), std::string(m.recipe->key) + ".ogg");
        double seconds = static_cast<double>(m.samples.size()) / SampleRate;
        EXPECT_LT(static_cast<double>(m.bytes.size()) / seconds, 12000) << "bytes a second";
    }
    std::vector<int16_t> samples;
    int rate = 0;
    std::string error;
    EXPECT_FALSE(OggFile::Decode({'R', 'I', 'F', 'F', 0, 0, 0, 0}, samples, rate, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
