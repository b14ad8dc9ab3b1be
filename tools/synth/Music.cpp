/*
 * Builds two 16-bar tunes from text parts. Each tune keeps its harmony in a table with one entry
 * per bar, and a loop over the bars turns the entries into accompaniment at beat bar * 4. The
 * melody is a single part written out for all 16 bars, so it has to be changed together with the
 * table. Once every part is in the Sequencer, Mix makes the buffer and Echo is run over the whole
 * of it.
 */
#include "synth/Music.h"

#include <cassert>
#include <string>
#include <vector>

#include "synth/Filter.h"
#include "synth/Loop.h"
#include "synth/Sequencer.h"

namespace Synth {

namespace {

// Adds a part and stops a debug build if its text can't be read. The call to Add stays outside the
// assert, because an assert that is compiled out would take the notes with it.
void Play(Sequencer& s, const Instrument& instrument, std::string_view part, double atBeat = 0) {
    bool ok = s.Add(instrument, part, atBeat);
    assert(ok && "a music part does not read");
    (void)ok;
}

// One bar of the progression.
struct Chord {
    const char* pad;       // the chord held by the pad, "d4+f#4+a4"
    const char* tones[3];  // chord tones for the bells' arpeggio
    const char* bass;      // the bar's bass line
};

// Eighth notes over one bar: 1 3 2 3 1 3 2 3 of the chord's tones.
std::string Arpeggio(const Chord& c) {
    std::string part;
    for (int i : {0, 2, 1, 2, 0, 2, 1, 2})
        part += std::string(c.tones[i]) + ":0.5 ";
    return part;
}

// A soft echo that feeds back through a lowpass, as if the room answered.
void Echo(Buffer& loop, double delaySeconds, float feedback, float mix) {
    std::vector<float> line(static_cast<size_t>(delaySeconds * SampleRate), 0.0f);
    size_t at = 0;
    Filter dull(FilterMode::Lowpass, 2500);
    // The line, its position and the filter are captured by reference and so last through both
    // passes. The second pass starts with the end of the loop still in the line, and echoes of the
    // last notes sound over the first.
    Loop::ProcessCyclic(loop, [&](float x) {
        // Read before the slot is overwritten: it holds what was stored one full turn of the ring
        // ago.
        float delayed = line[at];
        line[at] = x + dull.Process(delayed) * feedback;
        at = (at + 1) % line.size();
        return x + delayed * mix;
    });
}

}  // namespace

Buffer Music::Quenby() {
    // 64 beats are the 16 bars of four that the table and the melody fill.
    Sequencer s(96, 64);
    const Chord D{"d4+f#4+a4", {"d5", "f#5", "a5"}, "d3:1.5 d3:0.5 a2:2"};
    const Chord Bm{"d4+f#4+b4", {"b4", "d5", "f#5"}, "b2:1.5 b2:0.5 f#2:2"};
    const Chord G{"d4+g4+b4", {"g4", "b4", "d5"}, "g2:1.5 g2:0.5 d3:2"};
    const Chord A{"c#4+e4+a4", {"a4", "c#5", "e5"}, "a2:1.5 a2:0.5 e3:2"};
    const Chord Em{"e4+g4+b4", {"e5", "g5", "b5"}, "e3:1.5 e3:0.5 b2:2"};
    const Chord Fsm{"c#4+f#4+a4", {"f#4", "a4", "c#5"}, "f#2:1.5 f#2:0.5 c#3:2"};
    // The same pad notes as D, but over an f#2 bass and with the arpeggio starting lower.
    const Chord DoverFs{"d4+f#4+a4", {"f#4", "a4", "d5"}, "f#2:1.5 f#2:0.5 a2:2"};
    // Differs from A only in the g4 of the pad, the seventh that pulls the last bar back to the D
    // at the loop's start.
    const Chord A7{"c#4+e4+g4+a4", {"a4", "c#5", "e5"}, "a2:1.5 a2:0.5 e3:2"};
    // Pointers, so a chord used in several bars is written once and a change to it reaches them
    // all.
    const Chord* bars[16] = {&D, &Bm, &G,   &A,  &D, &G,       &Em, &A,
                             &G, &A,  &Fsm, &Bm, &G, &DoverFs, &Em, &A7};

    const Instrument pad{.timbre = Timbre::Pad(),
                         .attack = 0.35,
                         .decay = 1.5,
                         .sustain = 0.7,
                         .release = 0.6,
                         .legato = 1.0,
                         .gain = 0.11f};
    const Instrument bass{.timbre = Timbre::Triangle(),
                          .attack = 0.01,
                          .decay = 0.8,
                          .sustain = 0.35,
                          .release = 0.15,
                          .legato = 0.85,
                          .gain = 0.5f};
    const Instrument bells{.timbre = Timbre::Bell(),
                           .attack = 0.004,
                           .decay = 0.35,
                           .sustain = 0,
                           .release = 0.3,
                           .legato = 0.9,
                           .gain = 0.12f};
    // Only this instrument sets a vibrato; the others leave those fields at their defaults.
    const Instrument flute{.timbre = Timbre::Flute(),
                           .attack = 0.04,
                           .decay = 0.6,
                           .sustain = 0.75,
                           .release = 0.18,
                           .legato = 0.92,
                           .vibratoHz = 5,
                           .vibratoDepth = 0.08,
                           .gain = 0.34f};

    // Counting bars from 0, the bells play in 4 to 6, 8 to 10 and 12 to 14, and are silent in 7,
    // 11 and 15.
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = *bars[bar];
        Play(s, pad, std::string(c.pad) + ":4", bar * 4);
        Play(s, bass, c.bass, bar * 4);
        // The bells come in for the second half, and rest on the last bar of each phrase.
        if (bar >= 4 && bar % 4 != 3)
            Play(s, bells, Arpeggio(c), bar * 4);
    }
    // Each bar between the strokes adds up to four beats, rests included; a bar that came out
    // longer or shorter would push the rest of the tune off its chords. The last bar climbs to g5,
    // one step above the f#5 that opens the loop.
    Play(s, flute,
         "f#5:1.5 e5:0.5 d5:1 a4:1 | b4:1 d5:1 f#5:2 | g5:1.5 f#5:0.5 e5:1 d5:1 | e5:3 r:1 |"
         "f#5:1.5 e5:0.5 d5:1 f#5:1 | b5:1.5 a5:0.5 g5:2 | g5:1.5 f#5:0.5 e5:1 g5:1 | a5:3 r:1 |"
         "b5:1 a5:1 g5:1 d5:1 | c#5:1 e5:1 a5:2 | a5:1.5 f#5:0.5 c#5:1 e5:1 | d5:1 f#5:1 b5:2 |"
         "b5:1.5 a5:0.5 g5:1 d5:1 | f#5:1.5 e5:0.5 d5:1 a4:1 | g4:1 b4:1 e5:1 g5:1 |"
         "a4:1 c#5:1 e5:1 g5:1");
    Buffer out = s.Mix();
    // The delay is three quarters of a beat, about 0.47 seconds at 96 beats a minute, so the
    // repeats fall between the beats.
    Echo(out, s.SecondsPerBeat() * 0.75, 0.3f, 0.25f);
    return out;
}

Buffer Music::Tavrel() {
    Sequencer s(112, 64);
    s.swing = 0.6;
    // Unlike the chords of the other tune, these entries hold notes without lengths; the bar loop
    // adds the rhythm.
    struct Bar {
        const char* root;
        const char* fifth;
        const char* chord;
    };
    // The last bar's c3 under g3+bb3+e4 makes a C seventh, which leads back to the F of the first
    // bar.
    const Bar bars[16] = {
        {"f2", "c3", "a3+c4+f4"},   {"c3", "g2", "g3+c4+e4"}, {"d3", "a2", "a3+d4+f4"},
        {"bb2", "f2", "bb3+d4+f4"}, {"f2", "c3", "a3+c4+f4"}, {"bb2", "f2", "bb3+d4+f4"},
        {"c3", "g2", "g3+bb3+e4"},  {"f2", "c3", "a3+c4+f4"}, {"bb2", "f2", "bb3+d4+f4"},
        {"c3", "g2", "g3+c4+e4"},   {"a2", "e3", "a3+c4+e4"}, {"d3", "a2", "a3+d4+f4"},
        {"g2", "d3", "g3+bb3+d4"},  {"c3", "g2", "g3+c4+e4"}, {"f2", "c3", "a3+c4+f4"},
        {"c3", "g2", "g3+bb3+e4"},
    };

    // Short notes everywhere: the bounce is in the gaps.
    const Instrument bass{.timbre = Timbre::Triangle(),
                          .attack = 0.006,
                          .decay = 0.35,
                          .sustain = 0,
                          .release = 0.08,
                          .legato = 0.5,
                          .gain = 0.6f};
    const Instrument stab{.timbre = Timbre::SoftSquare(),
                          .attack = 0.006,
                          .decay = 0.18,
                          .sustain = 0,
                          .release = 0.06,
                          .legato = 0.35,
                          .gain = 0.12f};
    const Instrument marimba{.timbre = Timbre::Marimba(),
                             .attack = 0.003,
                             .decay = 0.4,
                             .sustain = 0,
                             .release = 0.12,
                             .legato = 0.6,
                             .gain = 0.42f};
    // The exception to the short notes: a held chord under each bar, at a gain of 0.05 against the
    // bass's 0.6.
    const Instrument pad{.timbre = Timbre::Pad(),
                         .attack = 0.4,
                         .decay = 1.5,
                         .sustain = 0.6,
                         .release = 0.5,
                         .legato = 1.0,
                         .gain = 0.05f};

    for (int bar = 0; bar < 16; ++bar) {
        const Bar& b = bars[bar];
        // Oom-pah: the root, a chord, the fifth, a chord.
        Play(s, bass, std::string(b.root) + ":1 r:1 " + b.fifth + ":1 r:1", bar * 4);
        Play(s, stab, std::string("r:1 ") + b.chord + ":1 r:1 " + b.chord + ":1", bar * 4);
        Play(s, pad, std::string(b.chord) + ":4", bar * 4);
    }
    NoiseBurst shaker;
    shaker.mode = FilterMode::Bandpass;
    shaker.cutoff = 5000;
    shaker.q = 0.8;
    shaker.smooth = 7000;
    // Each hit lasts 0.069 seconds: 0.004 of attack, 0.05 of decay and a release of 0.015. That is
    // well inside the half beat of rest that follows it.
    shaker.envelope = Envelope::Pluck(0.004, 0.05);
    shaker.gain = 0.1f;
    shaker.seed = 77;
    // The hits fall on the second half of every beat. The pattern takes four beats, so twelve of
    // them from beat 16 end at beat 64 with the loop.
    bool ok = s.AddHits(shaker, "r:0.5 x:0.5 r:0.5 x:0.5 r:0.5 x:0.5 r:0.5 x:0.5", 16, 12);
    assert(ok);
    (void)ok;
    // Again four beats to each bar, 16 bars in all, matching the table above. The closing rest
    // leaves the last beat free before the melody starts over.
    Play(
        s, marimba,
        "c5:0.5 f5:0.5 a5:0.5 f5:0.5 c5:1 r:1 | e5:0.5 g5:0.5 c6:0.5 g5:0.5 e5:1 r:1 |"
        "d5:0.5 f5:0.5 a5:1 g5:0.5 f5:0.5 e5:1 | d5:1 f5:0.5 d5:0.5 bb4:2 |"
        "a4:0.5 c5:0.5 f5:0.5 a5:0.5 g5:0.5 f5:0.5 c5:1 | bb4:0.5 d5:0.5 f5:0.5 bb5:0.5 a5:1 g5:1 |"
        "g5:0.5 e5:0.5 c5:0.5 e5:0.5 g5:1 bb5:1 | a5:1.5 g5:0.5 f5:1 r:1 |"
        "f5:0.5 f5:0.5 d5:0.5 f5:0.5 bb5:1 a5:1 | g5:0.5 g5:0.5 e5:0.5 g5:0.5 c6:2 |"
        "a5:0.5 g5:0.5 e5:0.5 c5:0.5 e5:1 a5:1 | f5:0.5 e5:0.5 d5:0.5 a4:0.5 d5:2 |"
        "bb4:0.5 d5:0.5 g5:0.5 d5:0.5 bb5:1 a5:1 | g5:0.5 e5:0.5 c5:0.5 e5:0.5 g5:2 |"
        "a5:0.5 f5:0.5 c5:0.5 f5:0.5 a5:1 c6:1 | bb5:0.5 g5:0.5 e5:0.5 g5:0.5 c5:1 r:1");
    Buffer out = s.Mix();
    // Half a beat of delay, about 0.27 seconds, with less feedback and mix than in the slower
    // tune, which keeps the gaps between the short notes clearer.
    Echo(out, s.SecondsPerBeat() * 0.5, 0.2f, 0.18f);
    return out;
}

}  // namespace Synth
