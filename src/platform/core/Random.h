#pragma once
// The one seedable source of uniform random integers.

#include <cstdint>

namespace Platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float Value();
    uint64_t Next();

private:
    uint64_t _state[2] = {};
};

}  // namespace Platform
