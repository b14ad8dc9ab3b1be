#pragma once
// One pitched sound: a timbre under an envelope, with an optional pitch glide and vibrato.

#include "synth/Buffer.h"
#include "synth/Envelope.h"
#include "synth/Timbre.h"

namespace Synth {

class Tone {
public:
    double frequency = 440;    // Hz at the start
    double glideTo = 0;        // Hz reached at the end of the glide; 0 for a steady pitch
    double glideTime = 0;      // seconds; 0 glides over the whole note
    bool glideEaseOut = true;  // fast first, settling at the end (else evenly in pitch)
    double vibratoHz = 0;
    double vibratoDepth = 0;  // semitones
    Timbre timbre = Timbre::Sine();
    Envelope envelope;
    float gain = 1;

    // The whole note, as long as its envelope.
    Buffer Render() const;
    double FrequencyAt(double t) const;
};

}  // namespace Synth
