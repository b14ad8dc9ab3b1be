/*
 * Defines the preset timbres as partials of ratio, amplitude and decay, some with their own
 * ceiling after the list, and works out how strongly a partial sounds at a given pitch.
 */
#include "synth/Timbre.h"

#include <algorithm>

#include "synth/Buffer.h"

namespace Synth {

Timbre Timbre::Sine() {
    return Timbre{{{1, 1, 0}}};
}

Timbre Timbre::Triangle() {
    return Timbre{{{1, 1, 0}, {3, 1.0 / 9, 0}, {5, 1.0 / 25, 0}, {7, 1.0 / 49, 0}}};
}

Timbre Timbre::SoftSquare() {
    return Timbre{{{1, 1, 0}, {3, 0.28, 0}, {5, 0.12, 0}, {7, 0.05, 0}}, 4000};
}

Timbre Timbre::Flute() {
    return Timbre{{{1, 1, 0}, {2, 0.18, 0}, {3, 0.06, 0}}};
}

Timbre Timbre::Marimba() {
    return Timbre{{{1, 1, 0}, {3.93, 0.22, 0.06}, {9.2, 0.05, 0.02}}};
}

Timbre Timbre::Bell() {
    return Timbre{{{1, 1, 0}, {2.01, 0.35, 0.5}, {3.0, 0.12, 0.25}, {4.17, 0.08, 0.12}}, 7000};
}

Timbre Timbre::Pad() {
    return Timbre{{{1, 1, 0}, {2, 0.3, 0}, {3, 0.12, 0}, {1.003, 0.5, 0}}, 3000};
}

// The limit also stays below half the sample rate, where partials would alias. With a ceiling of
// 6000, a partial at 4500 Hz gets (6000 - 4500) / 3000, half its amplitude.
double Timbre::Weight(const Partial& p, double frequency) const {
    double f = p.ratio * frequency;
    double limit = std::min(ceiling, SampleRate * 0.45);
    if (f >= limit)
        return 0;
    // Fade the last octave below the ceiling instead of cutting at it.
    if (f > limit * 0.5)
        return p.amp * (limit - f) / (limit * 0.5);
    return p.amp;
}

}  // namespace Synth
