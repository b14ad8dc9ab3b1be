#pragma once
// Ogg Vorbis, mono at the synthesiser's sample rate: how the music is stored (a tenth of the
// size of its WAV). Decoding gives back exactly as many samples as were encoded, so a loop
// stays a loop.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/Buffer.h"

namespace Synth {

class OggFile {
public:
    // Variable bit rate at the given quality (-0.1 .. 1); the same sound gives the same bytes.
    static std::vector<uint8_t> Encode(const Buffer& sound, float quality);
    // Reads any mono or stereo Ogg Vorbis stream as 16-bit samples (stereo mixed down); false
    // with a reason otherwise.
    static bool Decode(const std::vector<uint8_t>& bytes, std::vector<int16_t>& samples,
                       int& sampleRate, std::string& error);
};

}  // namespace Synth
