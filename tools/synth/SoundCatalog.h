#pragma once
// Every sound of the game by its key, with its kind and exact length, and how it is finished:
// effects peak at -6 dBFS (or less, if they would be loud for long) with soft ends; loops are
// levelled the same way and, unless they start in silence, start on a quiet zero crossing;
// music sits about 10 dB under the effects.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "synth/Buffer.h"

namespace Synth {

enum class SoundKind { Effect, Loop, Music };
const char* SoundKindName(SoundKind kind);

struct SoundRecipe {
    std::string_view key;  // the file is SoundCatalog::FileName
    SoundKind kind;
    double seconds;  // exact length of the finished sound
    Buffer (*make)();
};

class SoundCatalog {
public:
    static constexpr double EffectPeakDb = -6;
    // Long, steady effects would sound louder than the short ones at the same peak; they are
    // held down to this loudness (RMS over the whole sound) instead.
    static constexpr double EffectRmsCapDb = -15;
    // The music is made with its peaks near -6 dBFS, like the effects (a little under, so that
    // the Ogg encoding's overshoot stays under it too); the game plays it lower.
    static constexpr double MusicPeakDb = -6.5;
    // The level the game plays its music at (the gain of the sound service's music channel in
    // assets/templates/Services.json, 0.4): the effects average about -20 dBFS RMS, the loops
    // about -24, so the music plays about 10 dB under the effects.
    static constexpr double MusicMixDb = -8;

    static const std::vector<SoundRecipe>& All();
    // nullptr for an unknown key (keys match exactly, case included).
    static const SoundRecipe* Find(std::string_view key);
    // The finished sound, exactly `recipe.seconds` long.
    static Buffer Render(const SoundRecipe& recipe);
    static size_t SampleCount(const SoundRecipe& recipe);
    // How a sound is stored: the music as Ogg Vorbis (<key>.ogg), everything else as WAV
    // (<key>.wav), which plays at once without decoding.
    static std::string FileName(const SoundRecipe& recipe);
    static std::vector<uint8_t> Encode(const SoundRecipe& recipe, const Buffer& sound);
    // The music's Vorbis quality: about 64 kbit/s for mono at 44.1 kHz.
    static constexpr float MusicQuality = 0.2f;
};

}  // namespace Synth
