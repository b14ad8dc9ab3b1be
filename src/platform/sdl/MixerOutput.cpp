#include "platform/sdl/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"

namespace Platform {
namespace {

int MixerVolume(float v) {
    return static_cast<int>(Clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<MixerOutput> MixerOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerOutput> out(new MixerOutput());
    out->_allocated = Mix_AllocateChannels(kOneShotChannels);
    out->_oneShots.resize(kOneShotChannels);
    return out;
}

MixerOutput::~MixerOutput() {
    for (auto& [file, decoding] : _decoding)
        if (Mix_Chunk* chunk = decoding.get())
            Mix_FreeChunk(chunk);
    _decoding.clear();
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : _chunks)
        if (chunk)
            Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerOutput::Chunk(const AudioClip& clip) {
    auto it = _chunks.find(clip.file);
    if (it != _chunks.end())
        return it->second;
    Mix_Chunk* chunk = clip.file.empty() ? nullptr : Mix_LoadWAV(clip.file.c_str());
    if (!chunk)
        Log::Error("cannot load the sound " + clip.key + " (" + clip.file + "): " + Mix_GetError());
    _chunks.emplace(clip.file, chunk);
    return chunk;
}

bool MixerOutput::Ready(const AudioClip& clip, Mix_Chunk*& chunk) {
    if (_chunks.count(clip.file) || _decoding.count(clip.file) == 0) {
#if CLINIC_THREADS
        const std::string& f = clip.file;
        bool ogg = f.size() > 4 && f.compare(f.size() - 4, 4, ".ogg") == 0;
        if (ogg && !_chunks.count(f)) {
            _decoding.emplace(
                f, std::async(std::launch::async, [f] { return Mix_LoadWAV(f.c_str()); }));
            return false;
        }
#endif
        chunk = Chunk(clip);
        return true;
    }
    auto it = _decoding.find(clip.file);
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    chunk = it->second.get();
    _decoding.erase(it);
    if (!chunk)
        Log::Error("cannot load the sound " + clip.key + " (" + clip.file + "): " + Mix_GetError());
    _chunks.emplace(clip.file, chunk);
    return true;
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
        if (chunk)
            Start(VoiceOf(channel), chunk, w.loop, VolumeOf(channel), w.clip);
    }
}

void MixerOutput::Finish() {
    for (auto& [file, decoding] : _decoding)
        decoding.wait();
    Update();
}

void MixerOutput::Start(int voice, Mix_Chunk* chunk, bool loop, float volume,
                        const AudioClip& clip) {
    Mix_Volume(voice, MixerVolume(volume));
    if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0)
        Log::Warning("cannot play the sound " + clip.key + ": " + Mix_GetError());
}

int MixerOutput::VoiceOf(int channel) {
    auto it = _voices.find(channel);
    if (it != _voices.end())
        return it->second;
    // Voices come after the pool; growing the mixer's channels keeps the ones that sound.
    int voice = kOneShotChannels + static_cast<int>(_voices.size());
    if (voice >= _allocated)
        _allocated = Mix_AllocateChannels(voice + 1);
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
        if (!Mix_Playing(i))
            return i;
        if (_oneShots[static_cast<size_t>(i)].started <
            _oneShots[static_cast<size_t>(oldest)].started)
            oldest = i;
    }
    Mix_HaltChannel(oldest);
    return oldest;
}

void MixerOutput::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    _volumes[channel] = volume;
    int voice = VoiceOf(channel);
    Mix_HaltChannel(voice);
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
    Mix_Volume(pool, MixerVolume(VolumeOf(channel) * volume));
    if (Mix_PlayChannel(pool, chunk, 0) < 0)
        Log::Warning("cannot play the sound " + clip.key + ": " + Mix_GetError());
}

void MixerOutput::Stop(int channel) {
    _waiting.erase(channel);
    auto it = _voices.find(channel);
    if (it != _voices.end())
        Mix_HaltChannel(it->second);
}

void MixerOutput::SetVolume(int channel, float volume) {
    _volumes[channel] = volume;
    auto it = _voices.find(channel);
    if (it != _voices.end())
        Mix_Volume(it->second, MixerVolume(volume));
    for (int i = 0; i < kOneShotChannels; ++i) {
        const OneShot& s = _oneShots[static_cast<size_t>(i)];
        if (s.owner == channel && Mix_Playing(i))
            Mix_Volume(i, MixerVolume(volume * s.scale));
    }
}

void MixerOutput::SetPaused(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace Platform
