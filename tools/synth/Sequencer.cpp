/*
 * Turns parts written as text into one mixed loop. Add and AddHits first have Parse read the whole
 * part into tokens, then walk them with a running beat that each token advances by its length,
 * whether it sounds or not. From that beat Accent takes the loudness and SwungBeat the start time,
 * and the sound goes into the one buffer that the parts share. Swing is read while a part is being
 * added, so it must be set before that call.
 */
#include "synth/Sequencer.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <string>

#include "synth/Pitch.h"
#include "synth/Tone.h"

namespace Synth {

namespace {

constexpr int Hit = -2;

// The whole text has to be one number above zero. Empty text converts to 0 and so fails, and the
// negated comparison also turns away NaN. `beats` is left alone on failure.
bool ReadBeats(std::string_view text, double& beats) {
    std::string s(text);
    char* end = nullptr;
    double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !(value > 0))
        return false;
    beats = value;
    return true;
}

}  // namespace

Sequencer::Sequencer(double bpm, double beats, double beatsPerBar)
    : _bpm(bpm), _beats(beats), _beatsPerBar(beatsPerBar), _mix(beats * 60.0 / bpm) {}

bool Sequencer::Parse(std::string_view part, std::vector<Token>& tokens) {
    // Lives outside the loop so that a token without a length takes the last one written, rests
    // included: in "c5:2 r e5" all three last 2 beats.
    double beats = 1;
    size_t i = 0;
    while (i < part.size()) {
        while (i < part.size() && (part[i] == ' ' || part[i] == '\n' || part[i] == '|'))
            ++i;
        if (i >= part.size())
            break;
        size_t end = part.find_first_of(" \n|", i);
        if (end == std::string_view::npos)
            end = part.size();
        std::string_view word = part.substr(i, end - i);
        i = end;

        Token token;
        size_t colon = word.find(':');
        std::string_view what = word.substr(0, colon);
        if (colon != std::string_view::npos && !ReadBeats(word.substr(colon + 1), beats))
            return false;
        token.beats = beats;
        if (what == "x") {
            token.notes.push_back(Hit);
        } else if (what != "r") {
            for (;;) {
                size_t plus = what.find('+');
                int note = Pitch::Number(what.substr(0, plus));
                if (note < 0)
                    return false;
                token.notes.push_back(note);
                if (plus == std::string_view::npos)
                    break;
                what = what.substr(plus + 1);
            }
        }
        tokens.push_back(token);
    }
    return true;
}

// Only beats ending in exactly one half move: with swing 1, beat 2.5 becomes 2.667, the last third
// of the beat. The tolerance absorbs rounding from summed lengths.
double Sequencer::SwungBeat(double beat) const {
    double whole = std::floor(beat);
    if (std::fabs(beat - whole - 0.5) < 1e-9)
        return whole + 0.5 + swing / 6.0;
    return beat;
}

// With 4 beats to a bar, beat 4 gives 1.0, beat 5 gives 0.85 and beat 5.5 gives 0.72.
double Sequencer::Accent(double beat) const {
    double inBar = std::fmod(beat, _beatsPerBar);
    if (inBar < 1e-9)
        return 1.0;
    if (std::fabs(inBar - std::round(inBar)) < 1e-9)
        return 0.85;
    return 0.72;
}

bool Sequencer::Add(const Instrument& instrument, std::string_view part, double atBeat, int times) {
    std::vector<Token> tokens;
    if (!Parse(part, tokens))
        return false;
    // Stays unswung: swing shifts only the start passed to Mix, so the delays never add up and
    // Accent still sees the written beat.
    double beat = atBeat;
    for (int n = 0; n < times; ++n) {
        for (const Token& token : tokens) {
            for (int note : token.notes) {
                // A hit in a pitched part is silent but still takes its time.
                if (note == Hit)
                    continue;
                Tone tone;
                tone.frequency = Pitch::Hz(note);
                tone.timbre = instrument.timbre;
                tone.vibratoHz = instrument.vibratoHz;
                tone.vibratoDepth = instrument.vibratoDepth;
                tone.envelope.attack = instrument.attack;
                tone.envelope.decay = instrument.decay;
                tone.envelope.sustain = instrument.sustain;
                // At 120 bpm a one-beat note with legato 0.9 is held 0.45 s.
                tone.envelope.hold = token.beats * SecondsPerBeat() * instrument.legato;
                tone.envelope.release = instrument.release;
                tone.gain = static_cast<float>(instrument.gain * Accent(beat));
                _mix.Mix(tone.Render(), SwungBeat(beat) * SecondsPerBeat(), 1, true);
                ++_notes;
            }
            beat += token.beats;
        }
    }
    return true;
}

bool Sequencer::AddHits(const NoiseBurst& hit, std::string_view part, double atBeat, int times) {
    std::vector<Token> tokens;
    if (!Parse(part, tokens))
        return false;
    // Hits are identical, so one rendering serves them all and the accent is applied as the mix
    // gain instead.
    Buffer sound = hit.Render();
    double beat = atBeat;
    for (int n = 0; n < times; ++n) {
        for (const Token& token : tokens) {
            if (!token.notes.empty() && token.notes[0] == Hit) {
                _mix.Mix(sound, SwungBeat(beat) * SecondsPerBeat(),
                         static_cast<float>(Accent(beat)), true);
                ++_notes;
            }
            beat += token.beats;
        }
    }
    return true;
}

}  // namespace Synth
