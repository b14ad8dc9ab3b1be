#pragma once
// White noise from a seeded generator: the same seed gives the same samples on every run and
// every platform.

#include <cstdint>

namespace Synth {

class Noise {
public:
    explicit Noise(uint32_t seed = 1) : _state(seed ? seed : 1) {}
    // Uniform in [-1, 1).
    float Next();

private:
    uint32_t _state;
};

}  // namespace Synth
