/*
 * Turns a fixed table of recipes into finished sounds and the bytes to store. A caller takes a
 * recipe from the table, or looks it up by key, and renders it: the recipe's function makes the
 * raw samples, which are then set to the listed length and levelled according to kind. Encoding is
 * a separate step on the rendered buffer, and its format has to agree with the extension in the
 * file name. The only shared state is the constant table.
 */
#include "synth/SoundCatalog.h"

#include <cassert>
#include <cmath>

#include "synth/Effects.h"
#include "synth/Loop.h"
#include "synth/Music.h"
#include "synth/OggFile.h"
#include "synth/WavFile.h"

namespace Synth {

namespace {

// Peak first, then loudness: the second step can only turn the sound down. The -15 dB cap is a
// gain of about 0.178, so a sound with RMS 0.25 after normalising is scaled by about 0.71 and its
// peak drops from 0.5 to about 0.36. An RMS of 0 never reaches the division.
void LevelEffect(Buffer& sound) {
    sound.NormalizePeak(SoundCatalog::EffectPeakDb);
    double rms = sound.Rms();
    double cap = DbToGain(SoundCatalog::EffectRmsCapDb);
    if (rms > cap)
        sound.Scale(static_cast<float>(cap / rms));
}

}  // namespace

const char* SoundKindName(SoundKind kind) {
    switch (kind) {
        case SoundKind::Effect:
            return "effect";
        case SoundKind::Loop:
            return "loop";
        case SoundKind::Music:
            return "music";
    }
    return "?";
}

const std::vector<SoundRecipe>& SoundCatalog::All() {
    using K = SoundKind;
    // Built once, on the first call, and never changed, so pointers into it stay valid. Music
    // lengths follow from 16 bars of 4 beats: 64 beats at 96 a minute last 40 s.
    static const std::vector<SoundRecipe> recipes = {
        {"ButtonClick", K::Effect, 0.09, &Effects::ButtonClick},
        {"PopupArrive", K::Effect, 0.34, &Effects::PopupArrive},
        {"PopupDepart", K::Effect, 0.3, &Effects::PopupDepart},
        {"SmallParticle", K::Effect, 0.45, &Effects::SmallParticle},
        {"BigParticle", K::Effect, 0.8, &Effects::BigParticle},
        {"CharacterUnlockedSound", K::Effect, 0.8, &Effects::CharacterUnlocked},
        {"PatientSelected", K::Effect, 0.34, &Effects::PatientSelected},
        {"MiniGameWrong", K::Effect, 0.45, &Effects::MiniGameWrong},
        {"MiniGameCorrect", K::Effect, 0.45, &Effects::MiniGameCorrect},
        {"BadgeEarned", K::Effect, 0.8, &Effects::BadgeEarned},
        {"WrongSound", K::Effect, 0.42, &Effects::WrongSound},
        {"WoundSewed", K::Effect, 0.4, &Effects::WoundSewed},
        {"SmallClockSound", K::Effect, 0.12, &Effects::SmallClock},
        {"RendgenSound", K::Effect, 0.8, &Effects::Rendgen},
        {"BoneMatchedSound", K::Effect, 0.36, &Effects::BoneMatched},
        {"SpraySound", K::Loop, 0.8, &Effects::Spray},
        {"LaserSound", K::Effect, 0.5, &Effects::Laser},
        {"IceMelting", K::Effect, 0.7, &Effects::IceMelting},
        {"CottonWool", K::Effect, 0.4, &Effects::CottonWool},
        {"EyeDrops", K::Loop, 0.8, &Effects::EyeDrops},
        {"CalibrateItem", K::Effect, 0.56, &Effects::CalibrateItem},
        {"CremeSound", K::Loop, 0.8, &Effects::Creme},
        {"RaspSound", K::Loop, 0.6, &Effects::Rasp},
        {"TweezersSound", K::Effect, 0.22, &Effects::Tweezers},
        {"BandageSound", K::Effect, 0.6, &Effects::Bandage},
        {"MusicQuenby", K::Music, 40, &Music::Quenby},
        {"MusicTavrel", K::Music, 64 * 60.0 / 112, &Music::Tavrel},
    };
    return recipes;
}

const SoundRecipe* SoundCatalog::Find(std::string_view key) {
    for (const SoundRecipe& r : All())
        if (r.key == key)
            return &r;
    return nullptr;
}

size_t SoundCatalog::SampleCount(const SoundRecipe& recipe) {
    // Rounded, not truncated, because a product such as 64 * 60 / 112 * 44100 = 1512000 may land
    // just below the whole number.
    return static_cast<size_t>(std::lround(recipe.seconds * SampleRate));
}

Buffer SoundCatalog::Render(const SoundRecipe& recipe) {
    Buffer sound = recipe.make();
    // A loop cut to another length would no longer join.
    assert(recipe.kind == SoundKind::Effect || sound.Size() == SampleCount(recipe));
    // Set before the fades, so that the fade-out ends on the last sample kept.
    sound.SetLength(SampleCount(recipe));
    switch (recipe.kind) {
        case SoundKind::Effect:
            // Recipes start softly already; these only guard the very first and last samples.
            sound.FadeIn(0.002);
            sound.FadeOut(0.012);
            // Levelled after the fades, since they can change both peak and RMS.
            LevelEffect(sound);
            break;
        case SoundKind::Loop:
            // No fades here: they would make a dip at every repeat.
            Loop::StartAtZeroCrossing(sound);
            LevelEffect(sound);
            break;
        case SoundKind::Music:
            // The loop starts on its first beat; its tails already ring into the start.
            sound.NormalizePeak(MusicPeakDb);
            break;
    }
    return sound;
}

std::string SoundCatalog::FileName(const SoundRecipe& recipe) {
    return std::string(recipe.key) + (recipe.kind == SoundKind::Music ? ".ogg" : ".wav");
}

std::vector<uint8_t> SoundCatalog::Encode(const SoundRecipe& recipe, const Buffer& sound) {
    // The same test as in FileName; change both together.
    if (recipe.kind == SoundKind::Music)
        return OggFile::Encode(sound, MusicQuality);
    return WavFile::Encode(sound);
}

}  // namespace Synth
