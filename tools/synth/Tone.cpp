/*
 * Renders a note by summing sine partials sample by sample under an envelope. FrequencyAt gives
 * the pitch at a moment from glide and vibrato; Render turns it into a phase step and a weight for
 * each partial.
 */
#include "synth/Tone.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "synth/Pitch.h"
#include "synth/SineTable.h"

namespace Synth {

double Tone::FrequencyAt(double t) const {
    double f = frequency;
    if (glideTo > 0) {
        double span = glideTime > 0 ? glideTime : envelope.Length();
        double x = std::clamp(t / span, 0.0, 1.0);
        if (glideEaseOut)
            x = 1.0 - (1.0 - x) * (1.0 - x);
        // Interpolates by ratio, so the glide is even in pitch: from 200 to 800 Hz, x = 0.5 gives
        // 400, not 500.
        f = frequency * std::pow(glideTo / frequency, x);
    }
    if (vibratoHz > 0)
        f = Pitch::Shift(f, vibratoDepth * std::sin(2 * Pi * vibratoHz * t));
    return f;
}

Buffer Tone::Render() const {
    Buffer out(envelope.Length());
    // Per-partial state in fixed arrays, so the inner loop stays in registers.
    constexpr size_t MaxPartials = 8;
    assert(timbre.partials.size() <= MaxPartials && "a timbre has at most 8 partials");
    const size_t count = std::min(timbre.partials.size(), MaxPartials);
    std::array<double, MaxPartials> phases{}, steps{}, weights{}, decays{}, decayStep{};
    for (size_t p = 0; p < count; ++p) {
        double d = timbre.partials[p].decay;
        decays[p] = 1;
        // Multiplying by this each sample leaves exp(-5), about 0.0067, after `d` seconds.
        decayStep[p] = d > 0 ? std::exp(-5.0 / (d * SampleRate)) : 1.0;
    }
    const bool steady = glideTo <= 0 && vibratoHz <= 0;
    const SineTable& sine = SineTable::Get();
    // The envelope is smooth: work it out every few samples and draw straight lines between.
    constexpr size_t Step = 16;
    double level = 0, levelStep = 0;
    float* samples = out.samples.data();
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / SampleRate;
        if (i % Step == 0) {
            level = envelope.At(t);
            // Aims at the envelope 16 samples ahead, so each line ends where the next begins.
            levelStep = (envelope.At(static_cast<double>(i + Step) / SampleRate) - level) / Step;
        }
        // A steady note needs its weights and steps only once; a moving pitch needs them anew for
        // each sample.
        if (i == 0 || !steady) {
            double f = FrequencyAt(t);
            for (size_t p = 0; p < count; ++p) {
                weights[p] = timbre.Weight(timbre.partials[p], f);
                steps[p] = f * timbre.partials[p].ratio / SampleRate;
            }
        }
        double sum = 0;
        for (size_t p = 0; p < count; ++p) {
            sum += weights[p] * decays[p] * sine.At(phases[p]);
            // Adding up phase keeps the wave continuous while the pitch moves. An audible partial
            // lies below 0.45 of the sample rate, so one subtraction brings its phase back under
            // 1.
            phases[p] += steps[p];
            if (phases[p] >= 1)
                phases[p] -= 1;
            decays[p] *= decayStep[p];
        }
        samples[i] = static_cast<float>(sum * level * gain);
        level += levelStep;
    }
    return out;
}

}  // namespace Synth
