#include "synth/Music.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/Envelope.h"
#include "synth/Filter.h"
#include "synth/Loop.h"
#include "synth/NoiseBurst.h"
#include "synth/Sequencer.h"

namespace Synth {

namespace {

void Play(Sequencer& s, const Instrument& instrument, std::string_view part, double atBeat = 0,
          int times = 1) {
    bool ok = s.Add(instrument, part, atBeat, times);
    assert(ok && "a music part does not read");
    (void)ok;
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

// The kit both loops share: a soft kick (a low sine thump), a clap (a band of noise) and a
// closed hat (a tick of high noise). Each game tunes its own.
struct Kit {
    Instrument kick{.timbre = Timbre::Sine(),
                    .attack = 0.002,
                    .decay = 0.14,
                    .sustain = 0,
                    .release = 0.05,
                    .legato = 0.3,
                    .gain = 0.55f};
    NoiseBurst clap;
    NoiseBurst hat;
    Kit(double clapHz, uint32_t seed) {
        clap.mode = FilterMode::Bandpass;
        clap.cutoff = clapHz;
        clap.q = 0.9;
        clap.smooth = 6000;
        clap.envelope = Envelope::Pluck(0.002, 0.11);
        clap.gain = 0.22f;
        clap.seed = seed;
        hat.mode = FilterMode::Bandpass;
        hat.cutoff = 8500;
        hat.q = 0.7;
        hat.smooth = 12000;
        hat.envelope = Envelope::Pluck(0.001, 0.03);
        hat.gain = 0.1f;
        hat.seed = seed + 1;
    }
};

void Hits(Sequencer& s, const NoiseBurst& hit, std::string_view part, double atBeat, int times) {
    bool ok = s.AddHits(hit, part, atBeat, times);
    assert(ok && "a percussion part does not read");
    (void)ok;
}

}  // namespace

Buffer Music::Quenby() {
    // 16 bars in D major, two phrases of eight: D A Bm G | D A G A | Bm G D A | G A D A.
    Sequencer s(96, 64);
    struct Bar {
        const char* root;
        const char* fifth;
        const char* tones[3];  // for the bells' broken chord
    };
    const Bar D{"d2", "a2", {"d5", "f#5", "a5"}}, A{"a2", "e2", {"c#5", "e5", "a5"}},
        Bm{"b2", "f#2", {"d5", "f#5", "b5"}}, G{"g2", "d2", {"d5", "g5", "b5"}};
    const Bar* bars[16] = {&D, &A, &Bm, &G, &D, &A, &G, &A, &Bm, &G, &D, &A, &G, &A, &D, &A};

    const Instrument bass{.timbre = Timbre::Triangle(),
                          .attack = 0.006,
                          .decay = 0.4,
                          .sustain = 0.2,
                          .release = 0.08,
                          .legato = 0.7,
                          .gain = 0.62f};
    const Instrument bells{.timbre = Timbre::Bell(),
                           .attack = 0.003,
                           .decay = 0.3,
                           .sustain = 0,
                           .release = 0.2,
                           .legato = 0.8,
                           .gain = 0.1f};
    const Instrument flute{.timbre = Timbre::Flute(),
                           .attack = 0.02,
                           .decay = 0.3,
                           .sustain = 0.7,
                           .release = 0.1,
                           .legato = 0.85,
                           .vibratoHz = 5.5,
                           .vibratoDepth = 0.06,
                           .gain = 0.4f};
    Kit kit(1800, 31);
    // Brighter ticks: the flute and the bells would hide the default ones.
    kit.hat.gain = 0.2f;
    kit.clap.gain = 0.26f;

    for (int bar = 0; bar < 16; ++bar) {
        const Bar& b = *bars[bar];
        // Root, a skip back to it, the fifth, the root an octave up on its way back.
        Play(s, bass,
             std::string(b.root) + ":1 r:0.5 " + b.root + ":0.5 " + b.fifth + ":1 " + b.root + ":1",
             bar * 4);
        // The bells ring the chord upwards on the off-beats, softly.
        std::string bell = "r:0.5 ";
        for (int i : {0, 1, 2, 1, 0, 1, 2})
            bell += std::string(b.tones[i]) + ":0.5 ";
        Play(s, bells, bell, bar * 4);
    }
    // Kick on one and three, clap on two and four, hats on every eighth: a beat to clap to.
    Play(s, kit.kick, "a1:1 r:1 a1:1 r:1", 0);
    for (int bar = 1; bar < 16; ++bar)
        Play(s, kit.kick, "a1:1 r:1 a1:1 r:0.5 a1:0.5", bar * 4);
    Hits(s, kit.clap, "r:1 x:1 r:1 x:1", 0, 16);
    Hits(s, kit.hat, "x:0.5", 0, 128);
    // The tune: a question and its answer, then the same climbing higher.
    Play(s, flute,
         "a4:1 d5:0.5 e5:0.5 f#5:1 d5:1 | e5:1 c#5:0.5 d5:0.5 e5:2 |"
         "f#5:0.5 g5:0.5 f#5:0.5 e5:0.5 d5:1 b4:1 | g4:0.5 b4:0.5 d5:1 g5:2 |"
         "f#5:1 a5:0.5 f#5:0.5 d5:1 a4:1 | c#5:0.5 e5:0.5 a5:1 e5:1 c#5:1 |"
         "b4:0.5 d5:0.5 g5:1 f#5:0.5 e5:0.5 d5:1 | e5:3 r:1 |"
         "b5:1 a5:0.5 f#5:0.5 d5:1 f#5:1 | g5:1 f#5:0.5 e5:0.5 d5:2 |"
         "a5:1 f#5:0.5 a5:0.5 d6:1 a5:1 | c#6:0.5 b5:0.5 a5:0.5 g5:0.5 e5:2 |"
         "d5:0.5 e5:0.5 g5:1 b5:1 g5:1 | a5:0.5 g5:0.5 f#5:0.5 e5:0.5 c#5:1 e5:1 |"
         "d5:1 f#5:0.5 a5:0.5 f#5:1 d5:1 | e5:1 c#5:1 a4:1 r:1");
    Buffer out = s.Mix();
    Echo(out, s.SecondsPerBeat() * 0.75, 0.25f, 0.2f);
    return out;
}

Buffer Music::Tavrel() {
    // 16 bars in F major, swung: F C Dm Bb | F Bb C F | Dm Bb F C | Bb C F F.
    Sequencer s(112, 64);
    s.swing = 0.6;
    struct Bar {
        const char* root;
        const char* fifth;
        const char* chord;
    };
    const Bar F{"f2", "c3", "a3+c4+f4"}, C{"c3", "g2", "g3+c4+e4"}, Dm{"d3", "a2", "a3+d4+f4"},
        Bb{"bb2", "f2", "bb3+d4+f4"};
    const Bar* bars[16] = {&F, &C, &Dm, &Bb, &F, &Bb, &C, &F, &Dm, &Bb, &F, &C, &Bb, &C, &F, &F};

    // Short notes everywhere: the bounce is in the gaps.
    const Instrument bass{.timbre = Timbre::Triangle(),
                          .attack = 0.005,
                          .decay = 0.3,
                          .sustain = 0,
                          .release = 0.06,
                          .legato = 0.5,
                          .gain = 0.65f};
    const Instrument stab{.timbre = Timbre::SoftSquare(),
                          .attack = 0.005,
                          .decay = 0.14,
                          .sustain = 0,
                          .release = 0.05,
                          .legato = 0.3,
                          .gain = 0.1f};
    const Instrument marimba{.timbre = Timbre::Marimba(),
                             .attack = 0.003,
                             .decay = 0.35,
                             .sustain = 0,
                             .release = 0.1,
                             .legato = 0.6,
                             .gain = 0.5f};
    Kit kit(2400, 53);
    kit.kick.gain = 0.5f;

    for (int bar = 0; bar < 16; ++bar) {
        const Bar& b = *bars[bar];
        // A hopping bass: the root, its octave jump, the fifth, and a pickup back.
        Play(s, bass,
             std::string(b.root) + ":0.5 r:0.5 " + b.root + ":0.5 " + b.fifth + ":0.5 r:0.5 " +
                 b.fifth + ":0.5 " + b.root + ":0.5 r:0.5",
             bar * 4);
        // Chord stabs on the off-beats.
        Play(s, stab,
             std::string("r:0.5 ") + b.chord + ":0.5 r:0.5 " + b.chord + ":0.5 r:0.5 " + b.chord +
                 ":0.5 r:0.5 " + b.chord + ":0.5",
             bar * 4);
    }
    Play(s, kit.kick, "f1:1 r:1 f1:0.5 f1:0.5 r:1", 0, 16);
    Hits(s, kit.clap, "r:1 x:1 r:1 x:1", 0, 16);
    // A shaker on the swung eighths, the off-beat one a little louder.
    Hits(s, kit.hat, "x:0.5", 0, 128);
    Play(s, marimba,
         "c5:0.5 f5:0.5 r:0.5 f5:0.5 a5:0.5 g5:0.5 f5:1 | e5:0.5 g5:0.5 r:0.5 g5:0.5 c6:1 g5:1 |"
         "f5:0.5 a5:0.5 r:0.5 a5:0.5 d6:0.5 c6:0.5 a5:1 | bb5:0.5 a5:0.5 g5:0.5 f5:0.5 d5:2 |"
         "a4:0.5 c5:0.5 f5:0.5 c5:0.5 a5:1 f5:1 | bb4:0.5 d5:0.5 f5:0.5 d5:0.5 bb5:1 a5:1 |"
         "g5:0.5 a5:0.5 g5:0.5 e5:0.5 c5:0.5 e5:0.5 g5:1 | f5:1.5 c5:0.5 f5:1 r:1 |"
         "d6:0.5 c6:0.5 a5:0.5 f5:0.5 d5:1 f5:1 | d6:0.5 bb5:0.5 f5:0.5 d5:0.5 bb4:1 r:1 |"
         "c6:0.5 a5:0.5 f5:0.5 a5:0.5 c6:1 a5:1 | bb5:0.5 g5:0.5 e5:0.5 g5:0.5 c5:2 |"
         "d5:0.5 f5:0.5 bb5:0.5 f5:0.5 d6:1 bb5:1 | c6:0.5 bb5:0.5 g5:0.5 e5:0.5 g5:1 c6:1 |"
         "a5:0.5 g5:0.5 f5:0.5 c5:0.5 a4:0.5 c5:0.5 f5:1 |"
         "e5:0.5 f5:0.5 g5:0.5 a5:0.5 bb5:0.5 a5:0.5 g5:0.5 e5:0.5");
    Buffer out = s.Mix();
    Echo(out, s.SecondsPerBeat() * 0.5, 0.18f, 0.15f);
    return out;
}

}  // namespace Synth
