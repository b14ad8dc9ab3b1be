#pragma once
// 16-bit mono PCM WAV at the synthesiser's sample rate.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/Buffer.h"

namespace Synth {

class WavFile {
public:
    // Samples are rounded to 16 bits; anything beyond full scale is clamped (it never should be).
    static std::vector<uint8_t> Encode(const Buffer& sound);
    // Reads what Encode writes (16-bit mono PCM at 44.1 kHz); false with a reason otherwise.
    static bool Decode(const std::vector<uint8_t>& bytes, std::vector<int16_t>& samples,
                       std::string& error);
    static bool Write(const std::string& file, const std::vector<uint8_t>& bytes,
                      std::string& error);
    static bool Read(const std::string& file, std::vector<uint8_t>& bytes, std::string& error);
};

}  // namespace Synth
