#pragma once
// The app's one sound service: music on child 0's channel, effects on child 1's, effects played by
// short text keys, the music of each game with fades, and the audio button that switches all
// sound off and on. The first AudioManager created becomes Instance and survives scene loads; a
// copy in a later scene destroys its own object. One fade runs at a time: a new one stops the
// fade already running, so the last request wins.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Audio.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class AudioManager : public Platform::Component, public Platform::SingleInstance<AudioManager> {
    CLINIC_COMPONENT(AudioManager)
public:
    using Clip = std::shared_ptr<const Platform::AudioClip>;
    using Picture = std::shared_ptr<const Platform::Picture>;

    // Instance (inherited): the one sound service; none before it exists and after it is gone.
    // Instance's PlayAudiClip, or nothing when there is no sound service.
    static void PlayEffect(std::string_view key, bool loop = false);

    // Told of every effect asked for by a key of the table, whether its clip is assigned or not,
    // before it plays (the patient's reactions follow the sounds of the treatment).
    class EffectListener {
    public:
        virtual ~EffectListener() = default;
        virtual void EffectPlayed(std::string_view key) = 0;
    };
    // `listener` is a component that is also an EffectListener; it is told until it is gone.
    void AddEffectListener(Platform::Component& listener);

    Clip quenby;  // music of the Quenby game
    Clip tavrel;  // music of the Tavrel game
    // Effects, one per key (the key is the field name's sound: "ButtonClick" is clickSound).
    Clip clickSound;
    Clip popupArriveSound;
    Clip popupDepartSound;
    Clip smallParticleSound;
    Clip bigParticleSound;
    Clip characterUnlockedSound;
    Clip patientSelectedSound;
    Clip miniGameWrongSound;
    Clip miniGameCorrectSound;
    Clip badgeEarnedSound;
    Clip wrongSound;
    Clip woundSewedSound;
    Clip smallClockSound;
    Clip rendgenSound;
    Clip boneMatchSound;
    Clip spraySound;
    Clip laserSound;
    Clip iceMeltingSound;
    Clip cottonWoolSound;
    Clip eyeDropsSound;
    Clip calibrateItemSound;
    Clip cremeSound;
    Clip raspSound;
    Clip tweezersSound;
    Clip bandageSound;
    // The audio button's pictures per game.
    Picture soundOnImageQuenby;
    Picture soundOffImageQuenby;
    Picture soundOnImageTavrel;
    Picture soundOffImageTavrel;

    // loop false: once on the effects channel, overlapping whatever plays there. loop true:
    // replaces the effects channel's looped clip. A key that selects no clip does nothing.
    void PlayAudiClip(std::string_view audioClip, bool loop);
    // Stops the effects channel's own voice and its looping.
    void StopPlayAudio();
    // The music clip of the selected game; does not start playback.
    void UpdateBackgroundMusic();
    // Optionally restarts the music from its beginning, then fades both channels 0 -> 1.
    void FadeInBackgroundMusic(float delay, bool startToPlayFromBegin);
    // Fades both channels 1 -> 0; playback goes on silently.
    void FadeOutBackgroundMusic(float delay);
    // Switches all sound off (0.5 s fade) or on (1.2 s fade) and gives the button's first child's
    // image the matching picture of the selected game.
    void ToggleAudio(Platform::SceneObject* audioButton);

    bool IsAudioTurnedOff() const { return _isAudioTurnedOff; }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "PlayAudiClip" (text, once), "StopPlayAudio",
    // "UpdateBackgroundMusic", "FadeInBackgroundMusic" (float, from the beginning),
    // "FadeOutBackgroundMusic" (float), "ToggleAudio" (object).
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Publishes Instance (or removes a later copy) and takes the playback channels of children
    // 0 (music) and 1 (effects).
    void OnCreated() override;

private:
    using ClipField = Clip AudioManager::*;
    // The clip field a key selects ("ButtonClick" ... "BandageSound", case-sensitive), or nullptr.
    static ClipField ClipFieldOf(std::string_view key);
    void TellEffectListeners(std::string_view key);
    // Stops the fade that runs, if any, and starts this one.
    void StartFade(float startVolume, float endVolume, float duration);
    Platform::Routine Fade(float startVolume, float endVolume, float duration);
    void SetVolumes(float volume);

    Platform::Ref<Platform::PlaybackChannel> _musicChannel;
    Platform::Ref<Platform::PlaybackChannel> _soundFxChannel;
    bool _isAudioTurnedOff = false;
    Platform::RoutineHandle _fade;
    std::vector<Platform::Ref<Platform::Component>> _effectListeners;
};
