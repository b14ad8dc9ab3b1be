/*
 * Turns the sound requests of game components into calls on an output backend, and keeps playback
 * state in game time whether or not a backend is present. Enabled channels sit in the system's
 * list; each update ticks them, which retires finished single plays and sends a changed volume.
 * What the output hears is the product of channel volume, gain and the system's duck. The system
 * also remembers prepared clips, so that an output set later is told of them before playing loops
 * start on it.
 */
#include "platform/core/Audio.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Platform {
namespace {

// Volumes are 0..1; a NaN from a broken fade reads as silence rather than being resent forever.
float SafeVolume(float v) {
    // NaN fails the comparison and so takes the 0 branch; 1.7 gives 1 and -0.2 gives 0.
    return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RecordingAudioOutput

void RecordingAudioOutput::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    calls.push_back({"play", channel, clip.key, loop, volume});
}

void RecordingAudioOutput::PlayOnce(int channel, const AudioClip& clip, float volume) {
    calls.push_back({"once", channel, clip.key, false, volume});
}

void RecordingAudioOutput::Stop(int channel) {
    calls.push_back({"stop", channel, {}, false, 0});
}

void RecordingAudioOutput::SetVolume(int channel, float volume) {
    calls.push_back({"volume", channel, {}, false, volume});
}

// Searches from the newest call back, passing over "once" and "stop": after a play at 0.8 and a
// one-shot at 0.5 the answer is still 0.8.
float RecordingAudioOutput::VolumeOf(int channel) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->channel == channel && (it->op == "volume" || it->op == "play"))
            return it->volume;
    return 1;
}

size_t RecordingAudioOutput::Count(const std::string& op, const std::string& clip) const {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) {
        return c.op == op && (clip.empty() || c.clip == clip);
    }));
}

// ---------------------------------------------------------------------------------------------
// PlaybackChannel

PlaybackChannel::~PlaybackChannel() {
    // The world frees its objects without callbacks when it ends; do not leave a dangling entry.
    if (_system)
        _system->Remove(this);
}

void PlaybackChannel::VisitFields(FieldVisitor& v) {
    Describe(v, "clip", clip);
    Describe(v, "loop", loop);
    Describe(v, "volume", volume);
    Describe(v, "gain", gain);
    Describe(v, "playOnAwake", playOnAwake);
}

void PlaybackChannel::VisitOperations(OperationVisitor& v) {
    Operation(v, "Play", [this] { Play(); });
    Operation(v, "PlayOnce", [this](const ActionArgument& argument) {
        // An argument that holds no float leaves the scale at 1.
        const float* scale = std::get_if<float>(&argument);
        PlayOnce(clip, scale ? *scale : 1.0f);
    });
    Operation(v, "Stop", [this] { Stop(); });
    Operation(v, "SetVolume", [this](float volume) { SetVolume(volume); });
}

void PlaybackChannel::OnCreated() {
    _channelId = GetWorld().Audio().NewChannelId();
}

void PlaybackChannel::OnEnabled() {
    _system = &GetWorld().Audio();
    _system->Add(this);
    // The first enabling alone honours playOnAwake; later ones leave the channel silent until Play
    // is called. _system is set above because Play refuses to start without it.
    if (!_awoke) {
        _awoke = true;
        if (playOnAwake)
            Play();
    }
}

void PlaybackChannel::OnDisabled() {
    // IsPlaying is asked as well because a single play may have run out since the last tick, and
    // then there is nothing to stop or trace. This must come before _system is cleared, since
    // Output() reads it.
    if (_playing && IsPlaying()) {
        if (AudioOutput* out = Output())
            out->Stop(_channelId);
        TraceSound("stop", _playingClip.get());
    }
    _playing = false;
    _playingClip.reset();
    if (_system)
        _system->Remove(this);
    _system = nullptr;
}

AudioOutput* PlaybackChannel::Output() const {
    return _system ? _system->Output() : nullptr;
}

// Sends volume times gain times duck, so 0.8 with gain 0.5 and duck 0.5 goes out as 0.2. Callers
// clamp volume first, as a NaN would never equal the last value sent. Without an output
// _sentVolume stays as it was, and its initial -1 matches no real level, so the first one is sent.
void PlaybackChannel::SendVolume() {
    AudioOutput* out = Output();
    float heard = volume * SafeVolume(gain) * (_system ? _system->Duck() : 1.0f);
    if (!out || heard == _sentVolume)
        return;
    out->SetVolume(_channelId, heard);
    _sentVolume = heard;
}

void PlaybackChannel::TraceSound(const char* op, const AudioClip* sound) const {
    World& world = GetWorld();
    if (!world.Tracing())
        return;
    world.TraceWrite(TraceEvent("sound")
                         .Str("channel", Object().Name())
                         .Str("op", op)
                         .Str("clip", sound ? sound->key : std::string()));
}

void PlaybackChannel::Play() {
    if (!_system) {
        Log::Warning("the sound channel \"" + Object().Path() + "\" is not active; nothing plays");
        return;
    }
    if (!clip) {
        Log::Warning("the sound channel \"" + Object().Path() + "\" has no clip to play");
        return;
    }
    volume = SafeVolume(volume);
    // The voice's state is recorded even without an output: IsPlaying then still runs its course,
    // and OutputArrived can start a loop later. Keeping the clip and loop flag apart from the
    // public fields lets those change without touching the current voice.
    _playing = true;
    _playingLoop = loop;
    _playingClip = clip;
    _startedAt = GetWorld().Time();
    if (AudioOutput* out = Output()) {
        float heard = volume * SafeVolume(gain) * (_system ? _system->Duck() : 1.0f);
        out->Play(_channelId, *clip, loop, heard);
        // Play already carried this volume, so the next tick need not send it again.
        _sentVolume = heard;
    }
    TraceSound(loop ? "loop" : "once", clip.get());
}

void PlaybackChannel::PlayOnce(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!_system) {
        Log::Warning("the sound channel \"" + Object().Path() + "\" is not active; nothing plays");
        return;
    }
    if (!oneShot) {
        Log::Warning("the sound channel \"" + Object().Path() + "\" was given no clip to play");
        return;
    }
    volume = SafeVolume(volume);
    // The output scales the one-shot by the channel volume, so it must know that volume first.
    SendVolume();
    // Only the lower end is limited: a scale of 1.5 passes through, -1 becomes 0. With 0 as the
    // first argument, std::max also turns a NaN into 0.
    if (AudioOutput* out = Output())
        out->PlayOnce(_channelId, *oneShot, std::max(0.0f, volumeScale));
    TraceSound("once", oneShot.get());
}

void PlaybackChannel::Stop() {
    if (AudioOutput* out = Output())
        out->Stop(_channelId);
    // With no current voice the trace names the channel's own clip. It has to be written before
    // _playingClip is released below.
    TraceSound("stop", _playingClip ? _playingClip.get() : clip.get());
    _playing = false;
    _playingClip.reset();
}

// Relies on _playingClip being set whenever _playing is true, so the two are changed together
// throughout.
bool PlaybackChannel::IsPlaying() const {
    if (!_playing)
        return false;
    if (_playingLoop)
        return true;
    // A small tolerance: frame times add up to the clip's length with rounding.
    return GetWorld().Time() - _startedAt + kTimeEpsilon < _playingClip->length;
}

void PlaybackChannel::SetVolume(float v) {
    volume = SafeVolume(v);
}

void PlaybackChannel::Tick(double) {
    if (_playing && !IsPlaying()) {
        // The single play ran out; the output's voice ends by itself.
        _playing = false;
        _playingClip.reset();
    }
    // The field is public and can be written without SetVolume, so it is clamped again before
    // sending.
    volume = SafeVolume(volume);
    SendVolume();
}

void PlaybackChannel::OutputArrived() {
    AudioOutput* out = Output();
    // Single plays are left out; a loop restarts from _playingClip, since clip may have been
    // reassigned meanwhile.
    if (!out || !_playing || !_playingLoop || !_playingClip)
        return;
    float heard = volume * SafeVolume(gain) * (_system ? _system->Duck() : 1.0f);
    out->Play(_channelId, *_playingClip, true, heard);
    _sentVolume = heard;
}

// ---------------------------------------------------------------------------------------------
// AudioSystem

AudioSystem::AudioSystem(World& world) : _world(&world) {}

void AudioSystem::SetOutput(AudioOutput* output) {
    if (output == _output)
        return;
    _output = output;
    // Clips are prepared before the channels are told, so a loop restarted below finds its clip
    // already announced.
    if (_output)
        for (const auto& clip : _prepared)
            _output->Prepare(*clip);
    for (PlaybackChannel* c : _channels)
        c->OutputArrived();
}

// Clips without a file are ignored, and two clips sharing a file count as one. The list holds a
// reference to each clip for outputs set later.
void AudioSystem::Prepare(std::shared_ptr<const AudioClip> clip) {
    if (!clip || clip->file.empty() ||
        std::any_of(_prepared.begin(), _prepared.end(),
                    [&](const auto& p) { return p->file == clip->file; }))
        return;
    _prepared.push_back(std::move(clip));
    // The parameter has been moved from, so the clip is read back from the list.
    if (_output)
        _output->Prepare(*_prepared.back());
}

// A second entry for the same channel would tick it twice per update; Remove does nothing for a
// channel that is not listed.
void AudioSystem::Add(PlaybackChannel* c) {
    if (std::find(_channels.begin(), _channels.end(), c) == _channels.end())
        _channels.push_back(c);
}

void AudioSystem::Remove(PlaybackChannel* c) {
    std::erase(_channels, c);
}

void AudioSystem::SetDuck(float gain) {
    _duck = std::clamp(gain, 0.0f, 1.0f);
}

void AudioSystem::Update(double dt) {
    // Ticks call no game code, so the list cannot change meanwhile.
    for (PlaybackChannel* c : _channels)
        c->Tick(dt);
}

}  // namespace Platform
