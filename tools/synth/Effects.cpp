#include "synth/Effects.h"

#include <cstdint>

#include "synth/Loop.h"
#include "synth/NoiseBurst.h"
#include "synth/Pitch.h"
#include "synth/Tone.h"

namespace Synth {

namespace {

double N(const char* name) {
    return Pitch::Hz(std::string_view(name));
}

// A struck note that rings away in about `decay` seconds.
Tone Struck(double hz, double decay, Timbre timbre = Timbre::Sine(), double attack = 0.003) {
    Tone t;
    t.frequency = hz;
    t.timbre = timbre;
    t.envelope = Envelope::Pluck(attack, decay);
    return t;
}

// A held note: rise, hold, release.
Tone Sung(double hz, double attack, double hold, double release, Timbre timbre = Timbre::Sine(),
          double sustain = 0.8) {
    Tone t;
    t.frequency = hz;
    t.timbre = timbre;
    t.envelope = Envelope::Held(attack, hold, release, sustain);
    return t;
}

Tone Glided(Tone t, double toHz, double glideTime = 0) {
    t.glideTo = toHz;
    t.glideTime = glideTime;
    return t;
}

NoiseBurst Hiss(FilterMode mode, double fromHz, double toHz, const Envelope& envelope,
                double q = 0.707, uint32_t seed = 1) {
    NoiseBurst n;
    n.mode = mode;
    n.cutoff = fromHz;
    n.cutoffTo = toHz;
    n.q = q;
    n.envelope = envelope;
    n.seed = seed;
    return n;
}

void Add(Buffer& out, const Tone& tone, double at, float gain = 1, bool wrap = false) {
    out.Mix(tone.Render(), at, gain, wrap);
}

void Add(Buffer& out, const NoiseBurst& noise, double at, float gain = 1, bool wrap = false) {
    out.Mix(noise.Render(), at, gain, wrap);
}

// A water drop: a short sine that shoots up in pitch as it dies.
Tone Drop(double fromHz, double toHz) {
    return Glided(Struck(fromHz, 0.09, Timbre::Sine(), 0.002), toHz, 0.05);
}

// A soft wooden tick.
void Tick(Buffer& out, double at, double hz, float gain) {
    Add(out, Struck(hz, 0.03, Timbre::Marimba(), 0.0015), at, gain);
    Add(out, Hiss(FilterMode::Bandpass, hz * 2, 0, Envelope::Pluck(0.001, 0.012), 2.0, 7), at,
        gain * 0.5f);
}

// Steady noise made into a loop: rendered with room before and after, then crossfaded.
Buffer NoiseLoop(NoiseBurst noise, double loopSeconds) {
    const double preRoll = 0.1, fade = 0.12;
    noise.envelope = Envelope::Held(0.02, preRoll + loopSeconds + fade + 0.01, 0.01, 1);
    return Loop::Crossfade(noise.Render(), preRoll, loopSeconds, fade, true);
}

}  // namespace

// Menus and popups

Buffer Effects::ButtonClick() {
    Buffer out(0.09);
    Add(out, Glided(Struck(880, 0.05, Timbre::Triangle(), 0.002), 620, 0.03), 0);
    Add(out, Hiss(FilterMode::Lowpass, 2500, 0, Envelope::Pluck(0.001, 0.012)), 0, 0.25f);
    return out;
}

Buffer Effects::PopupArrive() {
    Buffer out(0.34);
    Add(out, Glided(Struck(N("G4"), 0.24, Timbre::Triangle(), 0.01), N("G5"), 0.12), 0);
    Add(out, Struck(N("D6"), 0.16, Timbre::Bell()), 0.11, 0.25f);
    Add(out, Hiss(FilterMode::Bandpass, 600, 2400, Envelope::Held(0.05, 0.1, 0.1), 1.2), 0, 0.5f);
    return out;
}

Buffer Effects::PopupDepart() {
    Buffer out(0.3);
    Add(out, Glided(Struck(N("G5"), 0.2, Timbre::Triangle(), 0.01), N("C5"), 0.14), 0);
    Add(out, Hiss(FilterMode::Bandpass, 2200, 500, Envelope::Held(0.03, 0.1, 0.12), 1.2), 0, 0.5f);
    return out;
}

Buffer Effects::PatientSelected() {
    Buffer out(0.34);
    Add(out, Struck(N("C5"), 0.16, Timbre::Marimba()), 0);
    Add(out, Struck(N("E5"), 0.22, Timbre::Marimba()), 0.085);
    Add(out, Struck(N("E5"), 0.2, Timbre::Bell()), 0.085, 0.2f);
    return out;
}

Buffer Effects::WrongSound() {
    // "Uh-oh": a soft step down a minor third, the second note sagging a little.
    Buffer out(0.42);
    Add(out, Sung(N("G4"), 0.02, 0.1, 0.05, Timbre::Flute(), 0.5), 0);
    Add(out, Glided(Sung(N("E4"), 0.02, 0.16, 0.1, Timbre::Flute(), 0.4), N("D4"), 0.26), 0.15);
    return out;
}

// Rewards

Buffer Effects::SmallParticle() {
    Buffer out(0.45);
    const char* notes[] = {"C6", "E6", "G6"};
    for (int i = 0; i < 3; ++i)
        Add(out, Struck(N(notes[i]), 0.28, Timbre::Bell()), i * 0.05, 0.6f);
    NoiseBurst shimmer =
        Hiss(FilterMode::Bandpass, 3500, 5000, Envelope::Held(0.02, 0.1, 0.2, 0.6), 1.0, 3);
    Add(out, shimmer, 0, 0.12f);
    return out;
}

Buffer Effects::BigParticle() {
    Buffer out(0.8);
    const char* notes[] = {"C5", "E5", "G5", "C6", "E6"};
    for (int i = 0; i < 5; ++i)
        Add(out, Struck(N(notes[i]), 0.5, Timbre::Bell()), i * 0.05, 0.5f);
    for (const char* n : {"C4", "G4"})
        Add(out, Sung(N(n), 0.03, 0.3, 0.4, Timbre::Pad()), 0, 0.2f);
    NoiseBurst shimmer =
        Hiss(FilterMode::Bandpass, 3000, 5000, Envelope::Held(0.05, 0.25, 0.35, 0.6), 1.0, 5);
    shimmer.tremoloHz = 14;
    shimmer.tremoloDepth = 0.5;
    Add(out, shimmer, 0, 0.15f);
    return out;
}

Buffer Effects::CharacterUnlocked() {
    // A little fanfare up the chord, then the chord rings.
    Buffer out(0.8);
    const char* run[] = {"G4", "C5", "E5"};
    for (int i = 0; i < 3; ++i)
        Add(out, Sung(N(run[i]), 0.012, 0.07, 0.05, Timbre::SoftSquare()), i * 0.09, 0.45f);
    for (const char* n : {"C5", "E5", "G5"})
        Add(out, Sung(N(n), 0.015, 0.22, 0.25, Timbre::SoftSquare()), 0.27, 0.3f);
    Add(out, Struck(N("C6"), 0.45, Timbre::Bell()), 0.27, 0.35f);
    return out;
}

Buffer Effects::BadgeEarned() {
    Buffer out(0.8);
    const char* notes[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i)
        Add(out, Struck(N(notes[i]), 0.45, Timbre::Bell()), i * 0.08, 0.5f);
    for (const char* n : {"C4", "E4", "G4"})
        Add(out, Sung(N(n), 0.06, 0.35, 0.3, Timbre::Pad()), 0.02, 0.15f);
    Add(out, Struck(N("E6"), 0.4, Timbre::Bell()), 0.32, 0.25f);
    NoiseBurst sparkle =
        Hiss(FilterMode::Bandpass, 4000, 4000, Envelope::Held(0.05, 0.3, 0.3, 0.5), 1.5, 11);
    sparkle.tremoloHz = 18;
    sparkle.tremoloDepth = 0.6;
    Add(out, sparkle, 0.24, 0.12f);
    return out;
}

Buffer Effects::MiniGameCorrect() {
    Buffer out(0.45);
    const char* notes[] = {"C5", "E5", "G5"};
    for (int i = 0; i < 3; ++i)
        Add(out, Struck(N(notes[i]), 0.25, Timbre::Marimba()), i * 0.07, 0.7f);
    Add(out, Struck(N("C6"), 0.3, Timbre::Bell()), 0.14, 0.25f);
    return out;
}

Buffer Effects::MiniGameWrong() {
    // A low hum that sinks a third and fades: "not quite".
    Buffer out(0.45);
    Tone hum = Glided(Sung(N("E4"), 0.03, 0.25, 0.15, Timbre::Triangle()), N("C4"), 0.3);
    hum.vibratoHz = 5;
    hum.vibratoDepth = 0.15;
    Add(out, hum, 0);
    Add(out, Glided(Sung(N("E3"), 0.03, 0.25, 0.15, Timbre::Sine()), N("C3"), 0.3), 0, 0.35f);
    return out;
}

Buffer Effects::BoneMatched() {
    // A wooden clack that locks in, with a bright answer a fifth up.
    Buffer out(0.36);
    Add(out, Hiss(FilterMode::Lowpass, 1200, 0, Envelope::Pluck(0.001, 0.02), 0.707, 9), 0, 0.5f);
    Add(out, Struck(N("C5"), 0.14, Timbre::Marimba()), 0);
    Add(out, Struck(N("G5"), 0.24, Timbre::Marimba()), 0.08);
    Add(out, Struck(N("C6"), 0.22, Timbre::Bell()), 0.08, 0.2f);
    return out;
}

Buffer Effects::SmallClock() {
    Buffer out(0.12);
    Tick(out, 0, 1300, 1);
    Add(out, Struck(650, 0.05), 0, 0.4f);
    return out;
}

// Tools

Buffer Effects::WoundSewed() {
    // The thread pulled through with a zip, then a happy little pluck.
    Buffer out(0.4);
    NoiseBurst zip =
        Hiss(FilterMode::Bandpass, 800, 2600, Envelope::Held(0.02, 0.14, 0.07), 1.5, 4);
    zip.tremoloHz = 45;
    zip.tremoloDepth = 0.6;
    Add(out, zip, 0, 0.8f);
    Add(out, Struck(N("G5"), 0.12, Timbre::Marimba()), 0.17, 0.5f);
    Add(out, Struck(N("B5"), 0.16, Timbre::Marimba()), 0.23, 0.5f);
    return out;
}

Buffer Effects::Rendgen() {
    // The scanner hums up and a soft shimmer sweeps across.
    Buffer out(0.8);
    Tone hum = Sung(220, 0.08, 0.5, 0.2, Timbre::Pad());
    hum.vibratoHz = 6;
    hum.vibratoDepth = 0.1;
    Add(out, hum, 0, 0.5f);
    Add(out, Glided(Sung(440, 0.1, 0.45, 0.22, Timbre::Sine()), 880, 0.6), 0, 0.3f);
    NoiseBurst sweep = Hiss(FilterMode::Bandpass, 500, 3000, Envelope::Held(0.1, 0.45, 0.22), 2, 6);
    sweep.tremoloHz = 12;
    sweep.tremoloDepth = 0.5;
    Add(out, sweep, 0, 0.6f);
    return out;
}

Buffer Effects::Laser() {
    // A warbling glow rather than a zap.
    Buffer out(0.5);
    Tone beam = Glided(Sung(500, 0.04, 0.3, 0.14, Timbre::Triangle()), 780, 0.3);
    beam.vibratoHz = 13;
    beam.vibratoDepth = 0.5;
    Add(out, beam, 0, 0.7f);
    Tone fifth = Glided(Sung(750, 0.05, 0.28, 0.14, Timbre::Sine()), 1170, 0.3);
    fifth.vibratoHz = 13;
    fifth.vibratoDepth = 0.5;
    Add(out, fifth, 0, 0.25f);
    return out;
}

Buffer Effects::IceMelting() {
    Buffer out(0.7);
    Add(out, Drop(520, 1050), 0.04);
    Add(out, Drop(620, 1250), 0.27, 0.8f);
    Add(out, Drop(470, 940), 0.48, 0.9f);
    NoiseBurst trickle =
        Hiss(FilterMode::Bandpass, 1800, 1400, Envelope::Held(0.1, 0.35, 0.2, 1), 2, 8);
    trickle.tremoloHz = 9;
    trickle.tremoloDepth = 0.6;
    Add(out, trickle, 0, 0.25f);
    return out;
}

Buffer Effects::CottonWool() {
    Buffer out(0.4);
    NoiseBurst rub = Hiss(FilterMode::Lowpass, 1600, 900, Envelope::Held(0.12, 0.12, 0.15, 1));
    rub.doubleFilter = true;
    Add(out, rub, 0);
    return out;
}

Buffer Effects::CalibrateItem() {
    // A dial clicks up four steps, then a bell says it is set.
    Buffer out(0.56);
    const double ticks[] = {900, 1000, 1120, 1200};
    for (int i = 0; i < 4; ++i)
        Tick(out, i * 0.06, ticks[i], 0.55f);
    Add(out, Struck(N("G5"), 0.3, Timbre::Bell()), 0.26);
    Add(out, Struck(N("D6"), 0.25, Timbre::Bell()), 0.26, 0.2f);
    return out;
}

Buffer Effects::Tweezers() {
    // A tiny metal tick, then the splinter pops out.
    Buffer out(0.22);
    Add(out, Struck(1800, 0.02, Timbre::Sine(), 0.0015), 0, 0.35f);
    Add(out, Struck(2700, 0.015, Timbre::Sine(), 0.0015), 0, 0.15f);
    Add(out, Glided(Struck(500, 0.09, Timbre::Sine(), 0.003), 900, 0.05), 0.07);
    return out;
}

Buffer Effects::Bandage() {
    // Two turns of the roll, then a soft pat.
    Buffer out(0.6);
    Add(out, Hiss(FilterMode::Bandpass, 900, 1800, Envelope::Held(0.06, 0.12, 0.08), 0.8, 2), 0);
    Add(out, Hiss(FilterMode::Bandpass, 1000, 2000, Envelope::Held(0.06, 0.12, 0.08), 0.8, 3),
        0.24);
    Add(out, Glided(Struck(190, 0.08, Timbre::Triangle(), 0.004), 130, 0.06), 0.46, 0.8f);
    return out;
}

// Loops: each is exactly its loop length and joins its own start.

Buffer Effects::Spray() {
    NoiseBurst hiss = Hiss(FilterMode::Bandpass, 3000, 0, {}, 0.6, 21);
    hiss.smooth = 6000;
    hiss.tremoloHz = 7.5;  // six pulses in the loop, so the pulse joins too
    hiss.tremoloDepth = 0.15;
    return NoiseLoop(hiss, 0.8);
}

Buffer Effects::EyeDrops() {
    // Two drops per turn; both have died away before the loop wraps.
    Buffer out(0.8);
    Add(out, Drop(600, 1300), 0.1, 1, true);
    Add(out, Drop(520, 1150), 0.5, 0.85f, true);
    return out;
}

Buffer Effects::Creme() {
    // A soft squish: low rubbing noise breathing twice per loop, and two little bubbles.
    NoiseBurst rub = Hiss(FilterMode::Lowpass, 700, 0, {}, 0.9, 31);
    rub.doubleFilter = true;
    rub.tremoloHz = 2.5;
    rub.tremoloDepth = 0.6;
    Buffer out = NoiseLoop(rub, 0.8);
    out.Scale(2.5f);
    Add(out, Glided(Struck(180, 0.08, Timbre::Sine(), 0.006), 260, 0.05), 0.15, 0.3f, true);
    Add(out, Glided(Struck(160, 0.08, Timbre::Sine(), 0.006), 240, 0.05), 0.55, 0.3f, true);
    return out;
}

Buffer Effects::Rasp() {
    // Two strokes of a file per loop.
    NoiseBurst scrape = Hiss(FilterMode::Bandpass, 1800, 0, {}, 1.2, 41);
    scrape.smooth = 4500;
    scrape.tremoloHz = 10.0 / 3.0;
    scrape.tremoloDepth = 0.8;
    NoiseBurst body = Hiss(FilterMode::Lowpass, 600, 0, {}, 0.707, 42);
    body.tremoloHz = 10.0 / 3.0;
    body.tremoloDepth = 0.8;
    Buffer out = NoiseLoop(scrape, 0.6);
    out.Mix(NoiseLoop(body, 0.6), 0, 0.5f);
    return out;
}

}  // namespace Synth
