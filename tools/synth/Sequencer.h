#pragma once
// A tiny sequencer for the music loops. Parts are written as text, one token a note:
//
//   "c5:1 e5:0.5 g5:0.5 | c5+e5+g5:2 r:1"
//
// a note name (or several joined by '+' for a chord, or 'r' for a rest, or 'x' for a
// percussion hit), then ':' and its length in beats; without a length the previous one is
// kept. '|' marks bars for the reader and is skipped. The loop is `beats` long and notes still
// ringing at its end sound on into its start, so the loop joins seamlessly.

#include <string_view>
#include <vector>

#include "synth/Buffer.h"
#include "synth/NoiseBurst.h"
#include "synth/Timbre.h"

namespace Synth {

struct Instrument {
    Timbre timbre = Timbre::Sine();
    double attack = 0.01;
    double decay = 0.5;  // see Envelope
    double sustain = 0.6;
    double release = 0.15;
    double legato = 0.9;  // share of the written length the note is held
    double vibratoHz = 0;
    double vibratoDepth = 0;  // semitones
    float gain = 1;
};

class Sequencer {
public:
    Sequencer(double bpm, double beats, double beatsPerBar = 4);

    // Off-beat eighths come this much later, as a share of a triplet's shift (0 straight, 1
    // full swing).
    double swing = 0;

    // Adds a part from `atBeat`, `times` times one after the other. Returns false (and adds
    // nothing) on text it cannot read.
    bool Add(const Instrument& instrument, std::string_view part, double atBeat = 0, int times = 1);
    // Adds a percussion part: each 'x' plays `hit`.
    bool AddHits(const NoiseBurst& hit, std::string_view part, double atBeat = 0, int times = 1);

    double SecondsPerBeat() const { return 60.0 / _bpm; }
    double Seconds() const { return _beats * SecondsPerBeat(); }
    size_t NoteCount() const { return _notes; }
    // The loop so far.
    const Buffer& Mix() const { return _mix; }
    Buffer& Mix() { return _mix; }

private:
    struct Token {
        std::vector<int> notes;  // empty for a rest; {-2} for a hit
        double beats = 1;
    };
    static bool Parse(std::string_view part, std::vector<Token>& tokens);
    double SwungBeat(double beat) const;
    // Downbeats a little louder than the other beats, off-beats a little softer.
    double Accent(double beat) const;

    double _bpm;
    double _beats;
    double _beatsPerBar;
    size_t _notes = 0;
    Buffer _mix;
};

}  // namespace Synth
