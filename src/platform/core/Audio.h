#pragma once
// Playback channels over an output backend. A channel plays its clip (looped or not), or plays
// one-shots on top that overlap. Output backends: the desktop mixer, nothing, or a recording for
// tests. Every play and stop is traced as "sound" (channel, op: once / loop / stop, clip).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Platform {

class World;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The channel's own clip (replaces what the channel's own voice was playing).
    virtual void Play(int channel, const AudioClip& clip, bool loop, float volume) = 0;
    // A one-shot on top of the channel; overlaps with earlier ones.
    virtual void PlayOnce(int channel, const AudioClip& clip, float volume) = 0;
    // Stops the channel's own voice (one-shots play out).
    virtual void Stop(int channel) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    // The whole output paused (application pause) or resumed.
    virtual void SetPaused(bool paused) { (void)paused; }
};

// Remembers every call (tests).
class RecordingAudioOutput : public AudioOutput {
public:
    struct Call {
        std::string op;  // "play", "once", "stop", "volume"
        int channel;
        std::string clip;
        bool loop;
        float volume;
    };
    void Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    void PlayOnce(int channel, const AudioClip& clip, float volume) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    std::vector<Call> calls;
    // The last volume set or played on a channel (1 if never).
    float VolumeOf(int channel) const;
    size_t Count(const std::string& op, const std::string& clip = {}) const;
};

class PlaybackChannel : public Component {
    CLINIC_COMPONENT(PlaybackChannel)
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;
    bool playOnAwake = false;

    void VisitFields(FieldVisitor& v) override;

    void Play();
    void PlayOnce(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
    void Stop();
    // The channel's own voice is playing (a looped clip until stopped; a single play for the
    // clip's length in game time).
    bool IsPlaying() const;
    void SetVolume(float v);
    float Volume() const { return volume; }
    int ChannelId() const { return _channelId; }
    void Tick(double dt);

protected:
    void OnCreated() override;
    void OnDisabled() override;

private:
    int _channelId = 0;
    bool _playing = false;
    double _playedFor = 0;
    float _sentVolume = -1;
};

class AudioSystem {
public:
    explicit AudioSystem(World& world);
    // The output (not owned); nullptr plays nothing.
    void SetOutput(AudioOutput* output) { _output = output; }
    AudioOutput* Output() const { return _output; }
    int NewChannelId() { return ++_lastChannel; }
    void Add(PlaybackChannel* c);
    void Remove(PlaybackChannel* c);
    // Advances channels (end of single plays, volume changes).
    void Update(double dt);
    World& GetWorld() const { return *_world; }

private:
    World* _world;
    AudioOutput* _output = nullptr;
    int _lastChannel = 0;
    std::vector<PlaybackChannel*> _channels;
};

}  // namespace Platform
