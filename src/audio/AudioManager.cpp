/*
 * Plays sound effects by key, and selects and fades the background music, over two playback
 * channels found on the first two children of its object. An effect request goes from its key
 * through a table to a clip field, is announced to the listeners and then reaches the effects
 * channel. Volume changes run through a single fade routine that moves both channels frame by
 * frame. The channels are taken in OnCreated; before that, or when one is absent, the calls that
 * need it do nothing.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "state/GameManager.h"

using Platform::Log;

namespace {

// Holds a pointer to a member rather than a clip, so the table can be a constant while the clip is
// read from the manager at the moment of playing.
struct KeyedClip {
    std::string_view key;
    AudioManager::Clip AudioManager::*field;
};

// The keys cannot be derived from the field names: "BoneMatchedSound" leads to boneMatchSound.
// Adding a row means raising the array size, or it does not compile.
constexpr std::array<KeyedClip, 25> kEffects{{
    {"ButtonClick", &AudioManager::clickSound},
    {"PopupArrive", &AudioManager::popupArriveSound},
    {"PopupDepart", &AudioManager::popupDepartSound},
    {"SmallParticle", &AudioManager::smallParticleSound},
    {"BigParticle", &AudioManager::bigParticleSound},
    {"CharacterUnlockedSound", &AudioManager::characterUnlockedSound},
    {"PatientSelected", &AudioManager::patientSelectedSound},
    {"MiniGameWrong", &AudioManager::miniGameWrongSound},
    {"MiniGameCorrect", &AudioManager::miniGameCorrectSound},
    {"BadgeEarned", &AudioManager::badgeEarnedSound},
    {"WrongSound", &AudioManager::wrongSound},
    {"WoundSewed", &AudioManager::woundSewedSound},
    {"SmallClockSound", &AudioManager::smallClockSound},
    {"RendgenSound", &AudioManager::rendgenSound},
    {"BoneMatchedSound", &AudioManager::boneMatchSound},
    {"SpraySound", &AudioManager::spraySound},
    {"LaserSound", &AudioManager::laserSound},
    {"IceMelting", &AudioManager::iceMeltingSound},
    {"CottonWool", &AudioManager::cottonWoolSound},
    {"EyeDrops", &AudioManager::eyeDropsSound},
    {"CalibrateItem", &AudioManager::calibrateItemSound},
    {"CremeSound", &AudioManager::cremeSound},
    {"RaspSound", &AudioManager::raspSound},
    {"TweezersSound", &AudioManager::tweezersSound},
    {"BandageSound", &AudioManager::bandageSound},
}};

// Eases in and out: 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 gives 0.5. The clamp lets a caller
// pass a progress beyond 1 and still get exactly 1.
double SmoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Without a GameManager this yields a game that the switches below have no case for, so they take
// their default branch and change neither music nor picture.
Common::Game SelectedGame() {
    const auto& state = Quenby::GameManager::Instance;
    return state ? state->SelectedGameToPlay() : Common::Game::Pellan;
}

// Gives a null reference, with a warning in the log, when the child or its channel is absent;
// users of the channels test for that.
Platform::Ref<Platform::PlaybackChannel> ChannelOfChild(Platform::SceneObject& object,
                                                        size_t index) {
    Platform::SceneObject* child = object.Child(index);
    auto* channel = child ? child->GetComponent<Platform::PlaybackChannel>() : nullptr;
    if (!channel)
        Log::Warning("AudioManager: child " + std::to_string(index) + " of " + object.Path() +
                     " has no PlaybackChannel");
    return channel;
}

}  // namespace

// Returns the field and not the clip, so the caller can tell an unknown key (null) from a known
// one whose clip is not set.
AudioManager::ClipField AudioManager::ClipFieldOf(std::string_view key) {
    for (const KeyedClip& effect : kEffects)
        if (effect.key == key)
            return effect.field;
    return nullptr;
}

// For callers that hold no manager: it goes through Instance and does nothing when there is none.
void AudioManager::PlayEffect(std::string_view key, bool loop) {
    if (AudioManager* audio = Instance.Get())
        audio->PlayAudiClip(key, loop);
}

void AudioManager::PlayAudiClip(std::string_view audioClip, bool loop) {
    const ClipField field = ClipFieldOf(audioClip);
    // Listeners hear of a known key even if its clip or the channel is absent, so their reactions
    // do not depend on the sound being there. An unknown key is not announced.
    if (field)
        TellEffectListeners(audioClip);
    if (!field || !(this->*field) || !_soundFxChannel)
        return;
    const Clip& clip = this->*field;
    if (!loop) {
        _soundFxChannel->PlayOnce(clip);
        return;
    }
    // A looped effect takes over the channel's own clip and goes on until StopPlayAudio; the
    // one-shot path above leaves these fields alone.
    _soundFxChannel->clip = clip;
    _soundFxChannel->loop = true;
    _soundFxChannel->Play();
}

// Clears out references that have become null first, so the list does not fill up with them. A
// component that is not an EffectListener is ignored, and one added twice is told twice.
void AudioManager::AddEffectListener(Platform::Component& listener) {
    std::erase_if(_effectListeners, [](const Platform::Ref<Platform::Component>& l) { return !l; });
    if (dynamic_cast<EffectListener*>(&listener))
        _effectListeners.push_back(&listener);
}

void AudioManager::TellEffectListeners(std::string_view key) {
    // A listener may add another while it is told: walk a copy.
    const std::vector<Platform::Ref<Platform::Component>> listeners = _effectListeners;
    // dynamic_cast turns a null pointer into null, so a listener that no longer exists is passed
    // over.
    for (const auto& l : listeners)
        if (auto* listener = dynamic_cast<EffectListener*>(l.Get()))
            listener->EffectPlayed(key);
}

void AudioManager::StopPlayAudio() {
    if (!_soundFxChannel)
        return;
    _soundFxChannel->Stop();
    // Undoes what a looped effect set on the channel.
    _soundFxChannel->loop = false;
}

// Only selects the clip. Playback starts in FadeInBackgroundMusic, so call this first when the
// game changes.
void AudioManager::UpdateBackgroundMusic() {
    if (!_musicChannel)
        return;
    switch (SelectedGame()) {
        case Common::Game::Tavrel:
            _musicChannel->clip = tavrel;
            break;
        case Common::Game::Quenby:
            _musicChannel->clip = quenby;
            break;
        default:
            break;
    }
}

// `delay` is the length of the fade in seconds, not a wait before it. Without startToPlayFromBegin
// only the volume rises, and Play is not called.
void AudioManager::FadeInBackgroundMusic(float delay, bool startToPlayFromBegin) {
    if (startToPlayFromBegin && _musicChannel)
        _musicChannel->Play();
    StartFade(0, 1, delay);
}

// Begins at full volume whatever the current one is, and leaves the channel playing at volume 0
// rather than stopping it.
void AudioManager::FadeOutBackgroundMusic(float delay) {
    StartFade(1, 0, delay);
}

void AudioManager::ToggleAudio(Platform::SceneObject* audioButton) {
    const bool turningOff = !_isAudioTurnedOff;
    if (turningOff)
        StartFade(1, 0, 0.5f);
    else
        StartFade(0, 1, 1.2f);
    // Set before the picture is looked up, so the early returns below leave the sound switched and
    // only the picture unchanged.
    _isAudioTurnedOff = turningOff;

    Picture picture;
    switch (SelectedGame()) {
        case Common::Game::Tavrel:
            picture = turningOff ? soundOffImageTavrel : soundOnImageTavrel;
            break;
        case Common::Game::Quenby:
            picture = turningOff ? soundOffImageQuenby : soundOnImageQuenby;
            break;
        default:
            return;
    }
    // The picture belongs to the button's first child, not to the button. A null button is allowed
    // and ends in the warning.
    Platform::SceneObject* holder = audioButton ? audioButton->Child(0) : nullptr;
    auto* image = holder ? holder->GetComponent<Platform::Image>() : nullptr;
    if (!image || !picture) {
        Log::Warning(
            "AudioManager: the audio button's picture is not changed (no button image "
            "or no picture)");
        return;
    }
    image->picture = picture;
}

// These strings are field names, not effect keys; a new effect needs a line here as well as a row
// in kEffects.
void AudioManager::VisitFields(Platform::FieldVisitor& v) {
    using Platform::Describe;
    Describe(v, "quenby", quenby);
    Describe(v, "tavrel", tavrel);
    Describe(v, "clickSound", clickSound);
    Describe(v, "popupArriveSound", popupArriveSound);
    Describe(v, "popupDepartSound", popupDepartSound);
    Describe(v, "smallParticleSound", smallParticleSound);
    Describe(v, "bigParticleSound", bigParticleSound);
    Describe(v, "characterUnlockedSound", characterUnlockedSound);
    Describe(v, "patientSelectedSound", patientSelectedSound);
    Describe(v, "miniGameWrongSound", miniGameWrongSound);
    Describe(v, "miniGameCorrectSound", miniGameCorrectSound);
    Describe(v, "badgeEarnedSound", badgeEarnedSound);
    Describe(v, "wrongSound", wrongSound);
    Describe(v, "woundSewedSound", woundSewedSound);
    Describe(v, "smallClockSound", smallClockSound);
    Describe(v, "rendgenSound", rendgenSound);
    Describe(v, "boneMatchSound", boneMatchSound);
    Describe(v, "spraySound", spraySound);
    Describe(v, "laserSound", laserSound);
    Describe(v, "iceMeltingSound", iceMeltingSound);
    Describe(v, "cottonWoolSound", cottonWoolSound);
    Describe(v, "eyeDropsSound", eyeDropsSound);
    Describe(v, "calibrateItemSound", calibrateItemSound);
    Describe(v, "cremeSound", cremeSound);
    Describe(v, "raspSound", raspSound);
    Describe(v, "tweezersSound", tweezersSound);
    Describe(v, "bandageSound", bandageSound);
    Describe(v, "soundOnImageQuenby", soundOnImageQuenby);
    Describe(v, "soundOffImageQuenby", soundOffImageQuenby);
    Describe(v, "soundOnImageTavrel", soundOnImageTavrel);
    Describe(v, "soundOffImageTavrel", soundOffImageTavrel);
}

// Operations fix the arguments they do not offer: an effect played this way does not loop, and a
// fade-in restarts the music.
void AudioManager::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "PlayAudiClip",
                        [this](const std::string& key) { PlayAudiClip(key, false); });
    Platform::Operation(v, "StopPlayAudio", [this] { StopPlayAudio(); });
    Platform::Operation(v, "UpdateBackgroundMusic", [this] { UpdateBackgroundMusic(); });
    Platform::Operation(v, "FadeInBackgroundMusic",
                        [this](float seconds) { FadeInBackgroundMusic(seconds, true); });
    Platform::Operation(v, "FadeOutBackgroundMusic",
                        [this](float seconds) { FadeOutBackgroundMusic(seconds); });
    Platform::Operation(
        v, "ToggleAudio",
        [this](const Platform::Ref<Platform::SceneObject>& button) { ToggleAudio(button.Get()); });
}

// Checks for the same child order that OnCreated relies on: 0 is music, 1 is effects. The size
// test comes first so that a short list is not indexed past its end.
void AudioManager::CheckLayout(std::vector<std::string>& problems) const {
    const char* roles[] = {"music", "effects"};
    for (size_t i = 0; i < 2; ++i) {
        const auto& children = Object().Children();
        if (i >= children.size() || !children[i]->GetComponent<Platform::PlaybackChannel>())
            problems.push_back(Object().Path() + ": child " + std::to_string(i) +
                               " needs a PlaybackChannel (" + roles[i] + ")");
    }
}

void AudioManager::OnCreated() {
    // An instance that fails to claim the service stops here and takes no channels.
    if (!ClaimService(*this))
        return;
    // Taken now rather than before the first frame: other components may ask for sound in
    // their own first-frame set-up, which can run before this one's.
    _musicChannel = ChannelOfChild(Object(), 0);
    _soundFxChannel = ChannelOfChild(Object(), 1);
    // Both games' music, decoded ahead: the menu that starts one finds it ready.
    for (const Clip& music : {quenby, tavrel})
        GetWorld().Audio().Prepare(music);
}

// Stops the running fade first; otherwise two routines would set different volumes in the same
// frame.
void AudioManager::StartFade(float startVolume, float endVolume, float duration) {
    StopRoutine(_fade);
    _fade = StartRoutine(Fade(startVolume, endVolume, duration));
}

Platform::Routine AudioManager::Fade(float startVolume, float endVolume, float duration) {
    if (_musicChannel)
        _musicChannel->SetVolume(startVolume);
    double t = 0;
    // Progress per second: a 0.5 s fade has rate 2, so a frame of 0.1 s adds 0.2 and the fade
    // takes about five frames.
    const double rate = duration > 0 ? 1.0 / duration : 0;
    while (t < 1) {
        // A zero or negative duration jumps straight to the end volume.
        t = rate > 0 ? t + GetWorld().DeltaTime() * rate : 1;
        // Fading from 1 to 0, a progress of 0.25 gives 1 - 0.15625 = 0.84375. A last step past 1
        // is clamped and lands on the end volume.
        SetVolumes(static_cast<float>(startVolume + (endVolume - startVolume) * SmoothStep(t)));
        co_await Platform::NextFrame{};
    }
    if (_musicChannel)
        _musicChannel->SetVolume(endVolume);
}

// Effects share the volume of the music, so a music fade carries them along. Each channel is
// tested separately, so one works without the other.
void AudioManager::SetVolumes(float volume) {
    if (_musicChannel)
        _musicChannel->SetVolume(volume);
    if (_soundFxChannel)
        _soundFxChannel->SetVolume(volume);
}
