#pragma once
// Filtered noise under an envelope: hiss, swish, rub. The filter's cutoff can sweep over the
// burst and a slow tremolo can move its loudness.

#include <cstdint>

#include "synth/Buffer.h"
#include "synth/Envelope.h"
#include "synth/Filter.h"

namespace Synth {

class NoiseBurst {
public:
    FilterMode mode = FilterMode::Bandpass;
    double cutoff = 1000;  // Hz at the start
    double cutoffTo = 0;   // Hz at the end of the burst; 0 keeps `cutoff`
    double q = 0.707;
    bool doubleFilter = false;  // a second pass of the same filter: steeper, softer
    double smooth = 6000;       // Hz of a lowpass after the filter (takes the edge off); 0 none
    double tremoloHz = 0;
    double tremoloDepth = 0;  // 0..1
    double tremoloPhase = 0;  // radians
    Envelope envelope;
    float gain = 1;
    uint32_t seed = 1;

    Buffer Render() const;
};

}  // namespace Synth
