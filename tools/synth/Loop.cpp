/*
 * Cuts a loop out of a longer sound, turns it to a quiet starting point, and runs effects with
 * memory around it. All three treat the buffer as a circle, in which the last sample is followed
 * by the first.
 */
#include "synth/Loop.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Synth {

Buffer Loop::Crossfade(const Buffer& source, double fromSeconds, double loopSeconds,
                       double fadeSeconds, bool equalPower) {
    Buffer loop(loopSeconds);
    const size_t length = loop.Size();
    const size_t from = static_cast<size_t>(std::lround(fromSeconds * SampleRate));
    size_t fade = static_cast<size_t>(std::lround(fadeSeconds * SampleRate));
    assert(source.Size() >= from + length + fade && "the source is too short for this loop");
    if (source.Size() < from + length)
        return loop;
    // Where asserts are compiled out, a source that covers the loop but not the whole fade gets a
    // shorter fade rather than a read past its end.
    fade = std::min(fade, source.Size() - from - length);
    for (size_t i = 0; i < length; ++i)
        loop[i] = source[from + i];
    for (size_t i = 0; i < fade; ++i) {
        // At i = 0 the weight `out` is almost 1, so the loop opens on about source[from + length],
        // the sample that followed its last one in the source. By the end of the fade `in` has
        // taken over and the plain copy carries on.
        double x = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        double in = equalPower ? std::sin(0.5 * Pi * x) : x;
        double out = equalPower ? std::cos(0.5 * Pi * x) : 1.0 - x;
        loop[i] = static_cast<float>(source[from + i] * in + source[from + length + i] * out);
    }
    return loop;
}

void Loop::StartAtZeroCrossing(Buffer& loop) {
    size_t n = loop.Size();
    if (n < 2)
        return;
    // A loop that starts and ends in silence is left as it is: its sound comes when it should.
    const float silence = loop.Peak() * 1e-4f;
    if (std::fabs(loop[0]) <= silence && std::fabs(loop[n - 1]) <= silence)
        return;
    // Loudness around each sample, so the turn lands in a quiet spot as well as on a crossing.
    const size_t window = std::min<size_t>(n / 2, 441);
    double energy = 0;
    for (size_t i = 0; i < window; ++i)
        energy += std::fabs(loop[i]);
    size_t best = 0;
    double bestScore = 1e30;
    for (size_t i = 0; i < n; ++i) {
        float before = loop[(i + n - 1) % n];
        float here = loop[i];
        if (before < 0 && here >= 0) {
            // The step across the crossing counts in full, the mean level of the window that
            // starts here by a tenth.
            double score = std::fabs(here) + std::fabs(before) + energy / window * 0.1;
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // Slides the window on by one sample: the one entering at its far end is added and the one
        // at i dropped, with indices wrapping past the loop's end.
        energy += std::fabs(loop[(i + window) % n]) - std::fabs(loop[i]);
    }
    // With no rising crossing found, `best` is still 0 and the loop stays as it was.
    std::rotate(loop.samples.begin(), loop.samples.begin() + static_cast<long>(best),
                loop.samples.end());
}

void Loop::ProcessCyclic(Buffer& loop, const std::function<float(float)>& effect) {
    // The results are dropped and the loop is left untouched, so the second pass reads the same
    // input with the effect's memory already filled.
    for (size_t i = 0; i < loop.Size(); ++i)
        effect(loop[i]);
    for (size_t i = 0; i < loop.Size(); ++i)
        loop[i] = effect(loop[i]);
}

}  // namespace Synth
