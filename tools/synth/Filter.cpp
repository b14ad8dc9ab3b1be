/*
 * Filters one sample at a time; the two states `_ic1` and `_ic2` carry the sound's past from call
 * to call, so each stream of samples needs its own Filter.
 */
#include "synth/Filter.h"

#include <algorithm>
#include <cmath>

#include "synth/Buffer.h"

namespace Synth {

Filter::Filter(FilterMode mode, double cutoffHz, double q) : _mode(mode), _k(1.0 / q) {
    SetCutoff(cutoffHz);
}

void Filter::SetCutoff(double hz) {
    // The clamp keeps the tangent below its pole at half the sample rate. Only coefficients change
    // here, not the states, so the cutoff can move in mid-sound.
    double g = std::tan(Pi * std::clamp(hz, 10.0, SampleRate * 0.45) / SampleRate);
    _a1 = 1.0 / (1.0 + g * (g + _k));
    _a2 = g * _a1;
    _a3 = g * _a2;
}

float Filter::Process(float x) {
    double v3 = x - _ic2;
    double v1 = _a1 * _ic1 + _a2 * v3;
    double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    switch (_mode) {
        case FilterMode::Lowpass:
            return static_cast<float>(v2);
        case FilterMode::Highpass:
            // The input less its band and low parts leaves the high part.
            return static_cast<float>(x - _k * v1 - v2);
        case FilterMode::Bandpass:
            return static_cast<float>(v1);
    }
    return 0;
}

}  // namespace Synth
