/*
 * Converts between sample buffers and WAV bytes, and moves such bytes to and from disk. Encode
 * writes a fixed 44-byte header and then the samples; Decode walks the chunks, so it also accepts
 * files with extra ones. The small helpers put numbers together byte by byte, lowest first as WAV
 * requires, whatever the machine's own byte order.
 */
#include "synth/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Synth {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

uint32_t Get16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

}  // namespace

std::vector<uint8_t> WavFile::Encode(const Buffer& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.Size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, SampleRate);
    Put32(out, SampleRate * 2);  // bytes per second
    Put16(out, 2);               // bytes per frame
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : sound.samples) {
        // Scaling by 32767 keeps both sides symmetric: 1.0 becomes 32767 and -1.0 becomes -32767,
        // so -32768 is never written.
        long v = std::lround(static_cast<double>(s) * 32767.0);
        v = std::clamp(v, -32767L, 32767L);
        // Goes through 16 bits unsigned to keep the two's complement pattern: -2 becomes 0xfffe,
        // stored as fe ff.
        Put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

bool WavFile::Decode(const std::vector<uint8_t>& bytes, std::vector<int16_t>& samples,
                     std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    bool formatOk = false;
    // Chunks start after the 12 bytes of RIFF tag, size and WAVE tag.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        size_t size = Get32(chunk + 4);
        // A chunk claiming more bytes than remain ends the search, so the reads below stay inside
        // `bytes`.
        if (at + 8 + size > bytes.size())
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // Counted from the chunk's start, 8 holds the format code, 10 the channels, 12 the
            // sample rate and 22 the bits per sample.
            formatOk = Get16(chunk + 8) == 1 && Get16(chunk + 10) == 1 &&
                       Get32(chunk + 12) == SampleRate && Get16(chunk + 22) == 16;
            if (!formatOk) {
                error = "not 16-bit mono PCM at 44.1 kHz";
                return false;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format must come before the data, otherwise the samples can't be interpreted.
            if (!formatOk)
                break;
            // An odd last byte is dropped.
            samples.resize(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(Get16(chunk + 8 + 2 * i));
            return true;
        }
        // Chunks are padded to an even length, and the size field doesn't count the pad byte: a
        // size of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    error = "WAV file without format or data";
    return false;
}

bool WavFile::Write(const std::string& file, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both opening
    // and writing.
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool WavFile::Read(const std::string& file, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace Synth
