#pragma once
// Making sounds that repeat without a click.

#include <functional>

#include "synth/Buffer.h"

namespace Synth {

class Loop {
public:
    // A loop of `loopSeconds` cut from `source` from `fromSeconds` on (skipping its attack);
    // the source must run at least `fadeSeconds` past the loop's end. That piece is faded into
    // the loop's beginning, so the end runs on into the start as it did in the source. Equal
    // power suits noise; linear suits tones.
    static Buffer Crossfade(const Buffer& source, double fromSeconds, double loopSeconds,
                            double fadeSeconds, bool equalPower);
    // Turns a loop so it starts at the quietest rising zero crossing (it stays the same loop),
    // unless it already starts and ends in silence.
    static void StartAtZeroCrossing(Buffer& loop);
    // Runs a stateful effect over a loop as if it had been playing forever: two passes, the
    // second one kept, so the effect's memory at the start is the end's.
    static void ProcessCyclic(Buffer& loop, const std::function<float(float)>& effect);
};

}  // namespace Synth
