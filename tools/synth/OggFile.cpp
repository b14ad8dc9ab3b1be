#include "synth/OggFile.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Synth {

namespace {

// A fixed stream serial number: the bytes depend on the sound only.
constexpr int kSerial = 0x436c6e63;
constexpr size_t kChunk = 1024;
// Samples from the start encoded again after the end (a few of the encoder's blocks).
constexpr size_t kRunOn = 2048;

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t ReadBytes(void* into, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    size_t n = std::min(size * count, r->bytes->size() - r->at);
    std::memcpy(into, r->bytes->data() + r->at, n);
    r->at += n;
    return size ? n / size : 0;
}

}  // namespace

std::vector<uint8_t> OggFile::Encode(const Buffer& sound, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, SampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "clinic_synth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // The headers on pages of their own, before the first audio page.
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);

    // The encoder is given the sound followed by its own beginning, so that its last blocks
    // are coded with what a loop plays next. The first packet that completes the sound's
    // length ends the stream, its granule position cut back to that length: the decoder drops
    // the rest of that packet (the end trimming every decoder honours) and nothing after it.
    const size_t length = sound.Size();
    const size_t total = length + std::min(kRunOn, length);
    auto sample = [&](size_t i) { return sound.samples[i < length ? i : i - length]; };
    size_t at = 0;
    bool ended = false;
    bool fed = false;
    while (!ended && !fed) {
        size_t n = std::min(kChunk, total - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the encoder's own end of stream
            fed = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = sample(at + i);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (!ended && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (!ended && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                if (packet.granulepos >= static_cast<ogg_int64_t>(length)) {
                    packet.granulepos = static_cast<ogg_int64_t>(length);
                    packet.e_o_s = 1;
                    ended = true;
                }
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    Append(out, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool OggFile::Decode(const std::vector<uint8_t>& bytes, std::vector<int16_t>& samples,
                     int& sampleRate, std::string& error) {
    Reader reader{&bytes};
    ov_callbacks callbacks{ReadBytes, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    sampleRate = info ? static_cast<int>(info->rate) : 0;
    if (channels < 1 || channels > 2) {
        ov_clear(&file);
        error = "Ogg Vorbis stream with " + std::to_string(channels) + " channels";
        return false;
    }
    samples.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&file);
            error = "damaged Ogg Vorbis stream";
            return false;
        }
        if (n == 0)
            break;
        for (long i = 0; i < n; ++i) {
            float v = channels == 1 ? pcm[0][i] : (pcm[0][i] + pcm[1][i]) / 2;
            long s = std::lround(static_cast<double>(v) * 32767.0);
            samples.push_back(static_cast<int16_t>(std::clamp(s, -32767L, 32767L)));
        }
    }
    ov_clear(&file);
    return true;
}

}  // namespace Synth
