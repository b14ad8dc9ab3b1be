/*
 * Produces repeatable noise by stirring a single 32-bit state with shifts and xors.
 */
#include "synth/Noise.h"

namespace Synth {

float Noise::Next() {  // xorshift32
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    // The top 24 bits, which a float holds exactly, are scaled to 0..2 and moved down by 1.
    return static_cast<float>(_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

}  // namespace Synth
