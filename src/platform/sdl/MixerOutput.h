#pragma once
// Sound output on SDL2_mixer. Each playback channel gets a mixer channel of its own for its own
// voice (looped or single); one-shots play on the free channels of a shared pool so that they
// overlap (the oldest gives way when all are busy). Volumes are per playback channel; a sound
// file is loaded once.
//
// Ogg Vorbis files (the music) are decoded on a thread of the lowest priority where the build has
// threads, and in the browser a slice at a time in the frames' idle time (the backend's worker
// pool): a channel asked to play one before it is ready starts it once it is (Update, each
// frame), so that a 40 second loop's decoding does not hold up the frame that asks for it.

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

    // Starts loading the sound library in the background (Open waits for it); once is enough.
    // While a library loads, other threads wait to start a thread: start it when the program
    // has no threads to start soon (after the first frame).
    static void Preload();
    // The library has loaded (or failed to): Open will not wait. True without threads.
    static bool Loaded();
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
    // Begins decoding a music file (Ogg Vorbis) not decoded yet, where the build has threads;
    // nothing for other files.
    void Prepare(const AudioClip& clip) override;

    // The number of files loaded (each at most once).
    size_t LoadedCount() const { return _chunks.size(); }
    // Starts the plays that waited for their file's decoding, once it is done.
    void Update();
    // Waits for every decoding under way (and starts the plays that waited for it).
    void Finish();

private:
    MixerOutput() = default;
    Mix_Chunk* Chunk(const AudioClip& clip);
    int VoiceOf(int channel);
    int FreeOneShotChannel();
    float VolumeOf(int channel) const;

    // The file's chunk, or a decoding of it begun; false when it is being decoded.
    bool Ready(const AudioClip& clip, Mix_Chunk*& chunk);
    // Begins decoding the file aside when it is music not decoded or being decoded; true then.
    bool StartDecoding(const AudioClip& clip);
    void Start(int voice, Mix_Chunk* chunk, bool loop, float volume, const AudioClip& clip);

    std::map<std::string, Mix_Chunk*> _chunks;  // nullptr: could not load
    // The music's decodings under way, and those done, whose samples their chunks point into
    // until the chunks are freed.
    struct OggDecoding;
    std::map<std::string, std::shared_ptr<OggDecoding>> _decoding;
    std::vector<std::shared_ptr<OggDecoding>> _samples;
    struct Waiting {
        AudioClip clip;
        bool loop = false;
    };
    std::map<int, Waiting> _waiting;  // playback channel -> the play that waits for its file
    std::map<int, int> _voices;       // playback channel -> mixer channel
    std::map<int, float> _volumes;    // playback channel -> volume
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
