/*
 * Renders a burst sample by sample: seeded noise goes through the filter, an optional second pass
 * and an optional lowpass, and is then scaled by envelope, tremolo and gain. Generator and filters
 * are made afresh in each call, so equal settings give equal samples.
 */
#include "synth/NoiseBurst.h"

#include <cmath>

#include "synth/Noise.h"

namespace Synth {

Buffer NoiseBurst::Render() const {
    Buffer out(envelope.Length());
    Noise noise(seed);
    Filter first(mode, cutoff, q);
    Filter second(mode, cutoff, q);
    // The 1000 only gives the constructor a value; without `smooth` this filter is never run.
    Filter soften(FilterMode::Lowpass, smooth > 0 ? smooth : 1000);
    double length = envelope.Length();
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / SampleRate;
        if (cutoffTo > 0) {
            // Moves by equal ratios in equal times: from 1000 to 4000 Hz, the halfway point is
            // 2000. `cutoff` must be above zero for this.
            double hz = cutoff * std::pow(cutoffTo / cutoff, t / length);
            first.SetCutoff(hz);
            second.SetCutoff(hz);
        }
        float x = first.Process(noise.Next());
        if (doubleFilter)
            x = second.Process(x);
        if (smooth > 0)
            x = soften.Process(x);
        double level = envelope.At(t);
        // The tremolo only ever lowers the level, between 1 and 1 - tremoloDepth; a depth of 0.4
        // swings it between 1 and 0.6.
        if (tremoloHz > 0)
            level *=
                1.0 - tremoloDepth * (0.5 + 0.5 * std::sin(2 * Pi * tremoloHz * t + tremoloPhase));
        out[i] = static_cast<float>(x * level * gain);
    }
    return out;
}

}  // namespace Synth
