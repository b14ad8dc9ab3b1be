#pragma once
// Sound output on SDL2_mixer. Each playback channel gets a mixer channel of its own for its own
// voice (looped or single); one-shots play on the free channels of a shared pool so that they
// overlap (the oldest gives way when all are busy). Volumes are per playback channel; a sound
// file is loaded once.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Audio.h"

struct Mix_Chunk;

namespace Platform {

class MixerOutput : public AudioOutput {
public:
    // Mixer channels shared by the one-shots of every playback channel.
    static constexpr int kOneShotChannels = 16;

    // Opens the sound device; nullptr (logged) when there is none.
    static std::unique_ptr<MixerOutput> Open();
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    void Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    void PlayOnce(int channel, const AudioClip& clip, float volume) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    void SetPaused(bool paused) override;

    // The number of files loaded (each at most once).
    size_t LoadedCount() const { return _chunks.size(); }

private:
    MixerOutput() = default;
    Mix_Chunk* Chunk(const AudioClip& clip);
    int VoiceOf(int channel);
    int FreeOneShotChannel();
    float VolumeOf(int channel) const;

    std::map<std::string, Mix_Chunk*> _chunks;  // nullptr: could not load
    std::map<int, int> _voices;                 // playback channel -> mixer channel
    std::map<int, float> _volumes;              // playback channel -> volume
    struct OneShot {
        int owner = 0;  // playback channel
        float scale = 1;
        unsigned started = 0;
    };
    std::vector<OneShot> _oneShots;  // per pool channel
    unsigned _clock = 0;
    int _allocated = 0;
};

}  // namespace Platform
