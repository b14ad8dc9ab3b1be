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
class AudioSystem;

// A channel's loudness is its volume (0..1) times, for a one-shot, the one-shot's own scale. The
// output applies a volume change to everything still sounding on the channel.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The channel's own clip (replaces what the channel's own voice was playing); `volume` is the
    // channel's volume from now on.
    virtual void Play(int channel, const AudioClip& clip, bool loop, float volume) = 0;
    // A one-shot on top of the channel; overlaps with earlier ones. `volume` is the one-shot's
    // scale of the channel's volume.
    virtual void PlayOnce(int channel, const AudioClip& clip, float volume) = 0;
    // Stops the channel's own voice (one-shots play out).
    virtual void Stop(int channel) = 0;
    // The channel's volume from now on (sent only when it changed).
    virtual void SetVolume(int channel, float volume) = 0;
    // The whole output paused (application pause) or resumed.
    virtual void SetPaused(bool paused) { (void)paused; }
    // A clip likely to be played later (a game's music): an output that decodes its files may
    // begin now, so that the play starts on time and the decoding falls in no busy frame.
    virtual void Prepare(const AudioClip& clip) { (void)clip; }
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
    void Prepare(const AudioClip& clip) override { prepared.push_back(clip.key); }
    std::vector<Call> calls;
    std::vector<std::string> prepared;  // the clips' keys, apart from the calls
    // The last channel volume set or played on a channel (1 if never; one-shot scales aside).
    float VolumeOf(int channel) const;
    // Calls of one op, of one clip key when given.
    size_t Count(const std::string& op, const std::string& clip = {}) const;
};

// One channel: its own voice (clip, loop) and one-shots on top. Plays only while live; disabling
// or destroying it stops its own voice. Volume changes, however often code makes them, reach the
// output once per frame at most.
class PlaybackChannel : public Component {
    CLINIC_COMPONENT(PlaybackChannel)
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;  // 0..1
    // The channel's level in the mix, 0..1, heard times the volume: a music channel set under
    // the effects stays there whatever volume a fade writes.
    float gain = 1;
    bool playOnAwake = false;  // play the clip when the channel first becomes live

    PlaybackChannel() = default;
    ~PlaybackChannel() override;

    void VisitFields(FieldVisitor& v) override;
    // "Play", "PlayOnce" (the channel's clip; optional float scale), "Stop", "SetVolume" (float).
    void VisitOperations(OperationVisitor& v) override;

    // Starts the channel's clip from its beginning with the current loop flag (traced "loop" or
    // "once"). Without a clip, or on a channel that is not live, a warning and nothing else.
    void Play();
    // A one-shot on top of whatever plays (traced "once"); IsPlaying is not affected.
    void PlayOnce(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
    // Stops the channel's own voice (traced "stop"); one-shots play out.
    void Stop();
    // The channel's own voice is playing (a looped clip until stopped; a single play for the
    // clip's length in game time).
    bool IsPlaying() const;
    // Sets the volume, clamped to 0..1; the output hears of it at the frame's sound step.
    void SetVolume(float v);
    float Volume() const { return volume; }
    // The output's channel number; 0 until the channel is first live.
    int ChannelId() const { return _channelId; }
    // The frame's sound bookkeeping (AudioSystem::Update): ends single plays, sends volume.
    void Tick(double dt);
    // A new output: a looped voice playing now starts on it (untraced: the play was traced).
    void OutputArrived();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    AudioOutput* Output() const;
    void SendVolume();
    void TraceSound(const char* op, const AudioClip* sound) const;

    AudioSystem* _system = nullptr;  // set while registered with it (live)
    int _channelId = 0;
    bool _playing = false;
    bool _playingLoop = false;  // the loop flag the current voice was started with
    bool _awoke = false;
    double _startedAt = 0;                          // game time the current voice started
    std::shared_ptr<const AudioClip> _playingClip;  // what the current voice plays
    float _sentVolume = -1;
};

class AudioSystem {
public:
    explicit AudioSystem(World& world);
    // The output (not owned); nullptr plays nothing. A looped voice already playing when an
    // output comes (music started before the sound device opened) starts on it; single plays and
    // one-shots from before are not heard.
    void SetOutput(AudioOutput* output);
    AudioOutput* Output() const { return _output; }
    // A clip likely to be played later, told to the output now and to an output that comes
    // later (AudioOutput::Prepare); once per file.
    void Prepare(std::shared_ptr<const AudioClip> clip);
    int NewChannelId() { return ++_lastChannel; }
    // Every channel's volume is scaled by this (0..1; 1 by default), as when a full-screen advert
    // lowers the game's sound; the output hears of a change at the next sound step.
    void SetDuck(float gain);
    float Duck() const { return _duck; }
    void Add(PlaybackChannel* c);
    void Remove(PlaybackChannel* c);
    // Advances live channels (end of single plays, volume changes); frame step 8.
    void Update(double dt);
    World& GetWorld() const { return *_world; }

private:
    World* _world;
    AudioOutput* _output = nullptr;
    int _lastChannel = 0;
    float _duck = 1;
    std::vector<PlaybackChannel*> _channels;
    std::vector<std::shared_ptr<const AudioClip>> _prepared;
};

}  // namespace Platform
