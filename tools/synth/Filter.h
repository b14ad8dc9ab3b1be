#pragma once
// A two-pole state variable filter (trapezoidal, stays stable while its cutoff moves every
// sample).

namespace Synth {

enum class FilterMode { Lowpass, Highpass, Bandpass };

class Filter {
public:
    Filter(FilterMode mode, double cutoffHz, double q = 0.707);
    void SetCutoff(double hz);
    float Process(float x);

private:
    FilterMode _mode;
    double _k;  // 1 / q
    double _a1 = 0, _a2 = 0, _a3 = 0;
    double _ic1 = 0, _ic2 = 0;
};

}  // namespace Synth
