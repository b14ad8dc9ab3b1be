/*
 * Produces repeatable pseudo-random numbers: a seed is spread over two state words, Next steps
 * them, and the other draws are built on Next.
 */
#include "platform/core/Random.h"

namespace Platform {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
    _state[0] = SplitMix(seed);
    _state[1] = SplitMix(seed);
}

uint64_t Random::Next() {  // xorshift128+
    uint64_t s1 = _state[0];
    const uint64_t s0 = _state[1];
    _state[0] = s0;
    s1 ^= s1 << 23;
    _state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return _state[1] + s0;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widening to 64 bits before subtracting keeps the widest int range from overflowing.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the distribution uniform.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do
        r = Next();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
    // 2^24, still below 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace Platform
