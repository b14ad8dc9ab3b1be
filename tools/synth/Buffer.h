#pragma once
// A mono sound being made: float samples at the one sample rate every file uses.

#include <cstddef>
#include <vector>

namespace Synth {

constexpr int SampleRate = 44100;
constexpr double Pi = 3.14159265358979323846;

double DbToGain(double db);
double GainToDb(double gain);  // -inf for 0

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(double seconds);

    size_t Size() const { return samples.size(); }
    double Seconds() const { return static_cast<double>(samples.size()) / SampleRate; }
    float& operator[](size_t i) { return samples[i]; }
    float operator[](size_t i) const { return samples[i]; }

    // Adds `other` starting at `atSeconds`; what falls past the end is dropped, or, with
    // `wrap`, added again from the start (a loop's tails ring on into its beginning).
    void Mix(const Buffer& other, double atSeconds, float gain = 1, bool wrap = false);
    void Scale(float gain);
    // Largest absolute sample, and the root mean square over the whole buffer (linear).
    float Peak() const;
    double Rms() const;
    // Scales so the loudest sample sits at `dbfs`; a silent buffer stays silent.
    void NormalizePeak(double dbfs);
    // Half-cosine ramps from silence at the start and to silence at the end.
    void FadeIn(double seconds);
    void FadeOut(double seconds);
    // Cuts or pads with silence to exactly this many samples.
    void SetLength(size_t sampleCount) { samples.resize(sampleCount, 0.0f); }

    std::vector<float> samples;
};

}  // namespace Synth
