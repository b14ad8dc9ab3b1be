#include "platform/sdl/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <type_traits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#else
#include <emscripten.h>
#endif

#include "platform/core/Log.h"
#include "platform/sdl/WorkerPool.h"

#if defined(__EMSCRIPTEN__)
// The sound the mixer started last on a voice of its own (the music), for the page: a test sees
// that the music decoded in slices really plays.
EM_JS(void, ReportStartedToPage, (const char* key),
      { Module['clinicStarted'] = UTF8ToString(key); });
#endif

namespace Platform {
namespace {

int MixerVolume(float v) {
    return static_cast<int>(Clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}

// SDL2_mixer's functions, reached through this table. On the desktop the library is opened with
// dlopen, on a thread of its own once the first frame shows: it brings fourteen libraries of
// decoders, which linked with the program would be loaded before main, on the way to the first
// frame (and while they load, no other thread can start one). The browser build links it in.
// clang-format off
#define CLINIC_MIXER_FUNCTIONS(X)                                                    \
    X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(LoadWAV_RW) X(FreeChunk)       \
    X(PlayChannelTimed) X(HaltChannel) X(Playing) X(Volume) X(Pause) X(Resume)      \
    X(QuerySpec) X(QuickLoad_RAW)
// clang-format on
struct MixerLibrary {
#define CLINIC_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
    CLINIC_MIXER_FUNCTIONS(CLINIC_MIXER_FIELD)
#undef CLINIC_MIXER_FIELD
    std::string error;  // why it is not there (the functions are all null then)

    // libvorbisfile's, for the music: the mixer's decoding of an Ogg Vorbis file holds the
    // mixer's lock and grows its buffer a few kilobytes at a time, which slowed the frames it ran
    // beside; ours fills a buffer of the decoded length. On the desktop it is the library the
    // mixer brings (null when it cannot be opened: the mixer decodes then).
    decltype(&ov_fopen) ovOpen = nullptr;
    decltype(&ov_info) ovInfo = nullptr;
    decltype(&ov_pcm_total) ovTotal = nullptr;
    decltype(&ov_read) ovRead = nullptr;
    decltype(&ov_clear) ovClear = nullptr;

    Mix_Chunk* LoadWAV(const char* file) const {
        return LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1);
    }
    int PlayChannel(int channel, Mix_Chunk* chunk, int loops) const {
        return PlayChannelTimed(channel, chunk, loops, -1);
    }
};

MixerLibrary LoadMixer() {
    MixerLibrary m;
#if defined(__EMSCRIPTEN__)
#define CLINIC_MIXER_LINKED(name) m.name = &Mix_##name;
    CLINIC_MIXER_FUNCTIONS(CLINIC_MIXER_LINKED)
#undef CLINIC_MIXER_LINKED
    m.ovOpen = &ov_fopen;
    m.ovInfo = &ov_info;
    m.ovTotal = &ov_pcm_total;
    m.ovRead = &ov_read;
    m.ovClear = &ov_clear;
#else
    void* library = nullptr;
    for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"})
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!library) {
        const char* why = dlerror();
        m.error = std::string("cannot open SDL2_mixer: ") + (why ? why : "not found");
        return m;
    }
    bool found = true;
    auto get = [&](void* from, auto& function, const char* name) {
        void* address = dlsym(from, name);
        function = reinterpret_cast<std::remove_reference_t<decltype(function)> >(address);
        found = found && address;
    };
#define CLINIC_MIXER_OPENED(name) get(library, m.name, "Mix_" #name);
    CLINIC_MIXER_FUNCTIONS(CLINIC_MIXER_OPENED)
#undef CLINIC_MIXER_OPENED
    if (!found) {
        m = {};
        m.error = "SDL2_mixer lacks a function the sound needs";
        return m;
    }
    void* vorbis = nullptr;
    for (const char* name : {"libvorbisfile.so.3", "libvorbisfile.so"})
        if ((vorbis = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (vorbis) {
        get(vorbis, m.ovOpen, "ov_fopen");
        get(vorbis, m.ovInfo, "ov_info");
        get(vorbis, m.ovTotal, "ov_pcm_total");
        get(vorbis, m.ovRead, "ov_read");
        get(vorbis, m.ovClear, "ov_clear");
        if (!found)
            m.ovOpen = nullptr;  // the mixer decodes
    }
    // The libraries stay open for the rest of the program.
#endif
    return m;
}
#undef CLINIC_MIXER_FUNCTIONS

// Guards the creation and the copying of gMixer, which the decoding threads reach too, through
// Mixer.
std::mutex gMixerLoad;
std::shared_future<MixerLibrary> gMixer;  // kept for the whole program

// A copy of the loading's future for the caller's thread (copies may be waited on side by side).
std::shared_future<MixerLibrary> MixerLoading() {
    std::lock_guard<std::mutex> lock(gMixerLoad);
    if (!gMixer.valid())
#if CLINIC_THREADS
        gMixer = std::async(std::launch::async, LoadMixer).share();
#else
        gMixer = std::async(std::launch::deferred, LoadMixer).share();  // loaded at the first use
#endif
    return gMixer;
}

// The table, once loaded (waits for a load under way).
const MixerLibrary& Mixer() {
    return MixerLoading().get();  // the state lives on in gMixer
}

}  // namespace

void MixerOutput::Preload() {
    MixerLoading();
}

bool MixerOutput::Loaded() {
    // A deferred future answers "deferred", never "ready", so the test is against timeout;
    // otherwise a build without threads would wait for ever for its first use.
    return MixerLoading().wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

std::unique_ptr<MixerOutput> MixerOutput::Open() {
    // The first use of the table waits for a load under way. Without a library nothing has been
    // started yet, so nothing has to be undone.
    if (!Mixer().OpenAudio) {
        Log::Warning("no sound: " + Mixer().error);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    // A buffer of 1024 samples at 44100 Hz lasts about 23 ms, the delay a sound may have before it
    // is heard.
    if (Mixer().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerOutput> out(new MixerOutput());
    // The mixer answers with the number of channels it now has; VoiceOf compares with it before
    // asking for more.
    out->_allocated = Mixer().AllocateChannels(kOneShotChannels);
    out->_oneShots.resize(kOneShotChannels);
    return out;
}

// An Ogg Vorbis file decoded into 16-bit samples of the mixer's rate and channels, so that the
// chunk made of them needs no conversion (a file of another rate is converted by the mixer when it
// is done). A thread decodes it whole where the build has threads; the browser, which has none
// to run it on, a slice at a time in the frames' idle time.
struct MixerOutput::OggDecoding {
    // Ten minutes of the mixer's samples at most are set aside on the word of a file's header.
    static constexpr int64_t kMostReserved = int64_t{44100} * 600;

    std::string file;
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
    std::string error;  // why there is no chunk
    bool done = false;
    OggVorbis_File vorbis{};
    bool open = false;
    int channels = 0;
    long rate = 0;
    std::future<void> thread;          // the thread that decodes it, where the build has threads
    std::atomic<bool> dropped{false};  // the output closes: the decoding ends where it is

    bool Ended() const {
        return thread.valid()
                   ? thread.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                   : done;
    }
    ~OggDecoding() {
        if (open)
            Mixer().ovClear(&vorbis);
    }
    // Decodes until `until`; true once done (the chunk made, or null and the error said).
    bool Step(WorkerPool::Clock::time_point until) {
        if (!open) {
            if (!Mixer().ovOpen) {  // no libvorbisfile of our own: the mixer decodes
                chunk = Mixer().LoadWAV(file.c_str());
                if (!chunk)
                    error = Mix_GetError();  // the error is this thread's own
                done = true;
                return true;
            }
            if (Mixer().ovOpen(file.c_str(), &vorbis) != 0)
                return Fail("no Ogg Vorbis file");
            open = true;
            const vorbis_info* info = Mixer().ovInfo(&vorbis, -1);
            channels = info ? info->channels : 0;
            rate = info ? info->rate : 0;
            if (channels < 1 || channels > 2 || rate <= 0)
                return Fail("neither mono nor stereo");
            // Room for the whole at once: a buffer grown as it fills is copied and remapped
            // again and again, which slows the other threads down.
            const int64_t total = Mixer().ovTotal(&vorbis, -1);
            if (total > 0)
                samples.reserve(static_cast<size_t>(std::min(total, kMostReserved)) * 2);
        }
        char buffer[8192];
        int section = 0;
        while (WorkerPool::Clock::now() < until) {
            if (dropped.load(std::memory_order_relaxed))
                return Fail("the sound closed");
            const long got = Mixer().ovRead(&vorbis, buffer, sizeof buffer, 0, 2, 1, &section);
            if (got < 0)
                return Fail("damaged");
            if (got == 0)
                return MakeChunk();
            const auto* in = reinterpret_cast<const int16_t*>(buffer);
            const size_t count = static_cast<size_t>(got) / 2;
            // Mono doubled into the mixer's two channels.
            for (size_t i = 0; i < count; ++i) {
                samples.push_back(in[i]);
                if (channels == 1)
                    samples.push_back(in[i]);
            }
        }
        return false;
    }
    bool Fail(const char* why) {
        error = why;
        samples.clear();
        samples.shrink_to_fit();
        done = true;
        return true;
    }
    bool MakeChunk() {
        done = true;
        int frequency = 0, channelsOut = 0;
        Uint16 format = 0;
        const Uint32 bytes = static_cast<Uint32>(samples.size() * sizeof(int16_t));
        if (Mixer().QuerySpec(&frequency, &format, &channelsOut) == 1 && frequency == rate &&
            format == AUDIO_S16SYS && channelsOut == 2) {
            chunk = Mixer().QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), bytes);
            if (!chunk)
                error = Mix_GetError();
            return true;
        }
        // Another device format: a WAV of the samples, converted by the mixer as it loads.
        std::vector<Uint8> wav(44 + bytes);
        auto put = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                wav[at + static_cast<size_t>(i)] = static_cast<Uint8>(v >> (8 * i));
        };
        std::memcpy(wav.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        put(4, 36 + bytes, 4);
        put(16, 16, 4);
        put(20, 1, 2);  // PCM
        put(22, 2, 2);
        put(24, static_cast<uint32_t>(rate), 4);
        put(28, static_cast<uint32_t>(rate) * 4, 4);
        put(32, 4, 2);
        put(34, 16, 2);
        std::memcpy(wav.data() + 36, "data", 4);
        put(40, bytes, 4);
        std::memcpy(wav.data() + 44, samples.data(), bytes);
        chunk = Mixer().LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk)
            error = Mix_GetError();
        samples.clear();
        samples.shrink_to_fit();
        return true;
    }
};

MixerOutput::~MixerOutput() {
    // A music decoded ahead and never played does not hold up the program's end.
    for (auto& [file, decoding] : _decoding)
        decoding->dropped = true;
    for (auto& [file, decoding] : _decoding) {
        if (decoding->thread.valid())
            decoding->thread.wait();
        if (decoding->Ended() && decoding->chunk)
            Mixer().FreeChunk(decoding->chunk);
    }
    _decoding.clear();  // a decoding still queued in the pool keeps its own state until dropped
    Mixer().HaltChannel(-1);
    for (auto& [file, chunk] : _chunks)
        if (chunk)
            Mixer().FreeChunk(chunk);
    _samples.clear();  // after the chunks that point into them
    Mixer().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads on the calling thread and keeps the outcome by file name. A failure is kept as null, so a
// missing file is tried and logged once, not at each play.
Mix_Chunk* MixerOutput::Chunk(const AudioClip& clip) {
    auto it = _chunks.find(clip.file);
    if (it != _chunks.end())
        return it->second;
    Mix_Chunk* chunk = clip.file.empty() ? nullptr : Mixer().LoadWAV(clip.file.c_str());
    if (!chunk)
        Log::Error("cannot load the sound " + clip.key + " (" + clip.file + "): " + Mix_GetError());
    _chunks.emplace(clip.file, chunk);
    return chunk;
}

bool MixerOutput::Ready(const AudioClip& clip, Mix_Chunk*& chunk) {
    const std::string& f = clip.file;
    if (auto it = _decoding.find(f); it != _decoding.end()) {
        if (!it->second->Ended())
            return false;
        std::shared_ptr<OggDecoding> decoded = std::move(it->second);
        _decoding.erase(it);
        chunk = decoded->chunk;
        if (!chunk)
            Log::Error("cannot load the sound " + clip.key + " (" + f + ")" +
                       (decoded->error.empty() ? "" : ": " + decoded->error));
        _chunks.emplace(f, chunk);
        _samples.push_back(std::move(decoded));
        return true;
    }
    if (StartDecoding(clip))
        return false;
    chunk = Chunk(clip);
    return true;
}

bool MixerOutput::StartDecoding(const AudioClip& clip) {
#if CLINIC_THREADS || defined(__EMSCRIPTEN__)
    const std::string& f = clip.file;
    const bool ogg = f.size() > 4 && f.compare(f.size() - 4, 4, ".ogg") == 0;
    if (ogg && !_chunks.count(f) && !_decoding.count(f)) {
        auto decoding = std::make_shared<OggDecoding>();
        decoding->file = f;
#if CLINIC_THREADS
        // At the lowest priority: the music may start a few frames later, but a decoding that
        // competes with the frame's threads (a software renderer's, which the frame waits for)
        // made the frames it ran beside twice as slow, those of a scene's arrival. The decoding
        // outlives its thread (the destructor waits for it).
        decoding->thread = std::async(std::launch::async, [d = decoding.get()] {
            SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            d->Step(WorkerPool::Clock::time_point::max());
        });
#else
        // Before the pictures: a scene's music is late while it waits.
        WorkerPool::Shared().Add(
            -1, [decoding](WorkerPool::Clock::time_point until) { return decoding->Step(until); });
#endif
        _decoding.emplace(f, std::move(decoding));
        return true;
    }
#else
    (void)clip;
#endif
    return false;
}

void MixerOutput::Prepare(const AudioClip& clip) {
#if CLINIC_THREADS
    StartDecoding(clip);
#else
    // The browser decodes in the frames' idle time, which the coming scenes' pictures need more
    // than a music that may never play.
    (void)clip;
#endif
}

void MixerOutput::Update() {
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        Mix_Chunk* chunk = nullptr;
        if (!Ready(it->second.clip, chunk)) {
            ++it;
            continue;
        }
        int channel = it->first;
        Waiting w = std::move(it->second);
        it = _waiting.erase(it);
        // The volume is looked up now and not stored with the play, so a SetVolume made during the
        // wait counts. A file that failed just leaves the list.
        if (chunk)
            Start(VoiceOf(channel), chunk, w.loop, VolumeOf(channel), w.clip);
    }
}

void MixerOutput::Finish() {
    for (auto& [file, decoding] : _decoding)
        if (decoding->thread.valid())
            decoding->thread.wait();
    while (std::any_of(_decoding.begin(), _decoding.end(),
                       [](const auto& d) { return !d.second->Ended(); }))
        WorkerPool::Shared().RunUntil(WorkerPool::Clock::time_point::max());
    Update();
}

void MixerOutput::Start(int voice, Mix_Chunk* chunk, bool loop, float volume,
                        const AudioClip& clip) {
    Mixer().Volume(voice, MixerVolume(volume));
    if (Mixer().PlayChannel(voice, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("cannot play the sound " + clip.key + ": " + Mix_GetError());
        return;
    }
#if defined(__EMSCRIPTEN__)
    ReportStartedToPage(clip.key.c_str());
#endif
}

// With a pool of 16 the first playback channel gets voice 16 and the next 17. Voices are never
// given back, so the map's size is a free number.
int MixerOutput::VoiceOf(int channel) {
    auto it = _voices.find(channel);
    if (it != _voices.end())
        return it->second;
    // Voices come after the pool; growing the mixer's channels keeps the ones that sound.
    int voice = kOneShotChannels + static_cast<int>(_voices.size());
    if (voice >= _allocated)
        _allocated = Mixer().AllocateChannels(voice + 1);
    _voices.emplace(channel, voice);
    return voice;
}

float MixerOutput::VolumeOf(int channel) const {
    auto it = _volumes.find(channel);
    return it == _volumes.end() ? 1.0f : it->second;
}

int MixerOutput::FreeOneShotChannel() {
    int oldest = 0;
    for (int i = 0; i < kOneShotChannels; ++i) {
        if (!Mixer().Playing(i))
            return i;
        if (_oneShots[static_cast<size_t>(i)].started <
            _oneShots[static_cast<size_t>(oldest)].started)
            oldest = i;
    }
    Mixer().HaltChannel(oldest);
    return oldest;
}

// The old sound and any older waiting play go before the file is asked for: the channel falls
// silent even if the new file is late or broken, and the last call wins.
void MixerOutput::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    _volumes[channel] = volume;
    int voice = VoiceOf(channel);
    Mixer().HaltChannel(voice);
    _waiting.erase(channel);
    Mix_Chunk* chunk = nullptr;
    if (!Ready(clip, chunk)) {
        _waiting[channel] = {clip, loop};
        return;
    }
    if (chunk)
        Start(voice, chunk, loop, volume, clip);
}

void MixerOutput::PlayOnce(int channel, const AudioClip& clip, float volume) {
    Mix_Chunk* chunk = nullptr;
    if (!Ready(clip, chunk) || !chunk)
        return;  // a one-shot late is a one-shot missed
    int pool = FreeOneShotChannel();
    _oneShots[static_cast<size_t>(pool)] = {channel, volume, ++_clock};
    // The channel's volume times the one-shot's own: 0.5 and 0.8 give 0.4, which is 51 of 128.
    Mixer().Volume(pool, MixerVolume(VolumeOf(channel) * volume));
    if (Mixer().PlayChannel(pool, chunk, 0) < 0)
        Log::Warning("cannot play the sound " + clip.key + ": " + Mix_GetError());
}

// Dropping the waiting play keeps Update from starting it after the stop. One-shots of the channel
// play out.
void MixerOutput::Stop(int channel) {
    _waiting.erase(channel);
    auto it = _voices.find(channel);
    if (it != _voices.end())
        Mixer().HaltChannel(it->second);
}

void MixerOutput::SetVolume(int channel, float volume) {
    _volumes[channel] = volume;
    auto it = _voices.find(channel);
    if (it != _voices.end())
        Mixer().Volume(it->second, MixerVolume(volume));
    // An entry keeps its owner after its sound has ended, hence the test that the pool channel is
    // still playing.
    for (int i = 0; i < kOneShotChannels; ++i) {
        const OneShot& s = _oneShots[static_cast<size_t>(i)];
        if (s.owner == channel && Mixer().Playing(i))
            Mixer().Volume(i, MixerVolume(volume * s.scale));
    }
}

void MixerOutput::SetPaused(bool paused) {
    if (paused)
        Mixer().Pause(-1);
    else
        Mixer().Resume(-1);
}

}  // namespace Platform
