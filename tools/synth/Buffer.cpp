/*
 * Does the sample arithmetic for building sounds: sizing, mixing, measuring, levelling and fading,
 * all in place on one float vector. Times in seconds become sample indexes through SampleRate.
 * Nothing here clamps, so layered sounds may pass 1.0 until NormalizePeak, which relies on Peak
 * and DbToGain, brings them down.
 */
#include "synth/Buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Synth {

double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

double GainToDb(double gain) {
    if (gain <= 0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(gain);
}

// Rounds to the nearest sample, so 0.09 s gives 3969; a negative length gives an empty buffer.
Buffer::Buffer(double seconds)
    : samples(static_cast<size_t>(std::lround(std::max(0.0, seconds) * SampleRate)), 0.0f) {}

void Buffer::Mix(const Buffer& other, double atSeconds, float gain, bool wrap) {
    if (samples.empty())
        return;
    const long size = static_cast<long>(samples.size());
    long at = std::lround(atSeconds * SampleRate);
    if (wrap) {
        // The remainder keeps the sign of a negative start, so -2 in a buffer of 10 needs the size
        // added to become 8.
        at %= size;
        if (at < 0)
            at += size;
    }
    size_t from = 0;
    while (from < other.samples.size()) {
        if (at >= size) {
            if (!wrap)
                return;
            at = 0;
        }
        // One stretch up to the end of this buffer (or of `other`).
        size_t skip = at < 0 ? static_cast<size_t>(-at) : 0;
        // Only an unwrapped start before zero skips anything: at -2, four samples lose their first
        // two and the rest land at 0 and 1.
        if (skip >= other.samples.size() - from)
            return;
        from += skip;
        at += static_cast<long>(skip);
        // Both limits are at least 1 here, so each pass advances; seven samples wrapped into a
        // buffer of three go in as 3, 3 and 1.
        size_t n = std::min(other.samples.size() - from, static_cast<size_t>(size - at));
        float* to = samples.data() + at;
        const float* in = other.samples.data() + from;
        for (size_t i = 0; i < n; ++i)
            to[i] += in[i] * gain;
        from += n;
        at += static_cast<long>(n);
    }
}

void Buffer::Scale(float gain) {
    for (float& s : samples)
        s *= gain;
}

float Buffer::Peak() const {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

double Buffer::Rms() const {
    if (samples.empty())
        return 0;
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

void Buffer::NormalizePeak(double dbfs) {
    float peak = Peak();
    // Silence has no peak to divide by.
    if (peak <= 0)
        return;
    // For a peak of 0.25 and a target of -6 dB, the gain is about 0.501 / 0.25, or 2.
    Scale(static_cast<float>(DbToGain(dbfs) / peak));
}

void Buffer::FadeIn(double seconds) {
    // Capped at the buffer's length; with n = 4 the gains are 0, 0.146, 0.5 and 0.854, and n = 0
    // skips the division.
    size_t n = std::min(samples.size(), static_cast<size_t>(seconds * SampleRate));
    for (size_t i = 0; i < n; ++i)
        samples[i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / n));
}

void Buffer::FadeOut(double seconds) {
    size_t n = std::min(samples.size(), static_cast<size_t>(seconds * SampleRate));
    size_t size = samples.size();
    // The last sample lands exactly on zero.
    for (size_t i = 0; i < n; ++i)
        samples[size - 1 - i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / n));
}

}  // namespace Synth
