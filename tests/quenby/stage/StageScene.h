/*
 * Builds in one constructor the object tree that a MainStageManager works on, hands the manager
 * pointers into that tree, and steps a single frame so that the stage is running when the test
 * takes over. Services come first, then the canvas pieces, the injuries and last the stage,
 * because its fields point at objects made earlier. The pieces stay reachable through raw
 * pointers, which the struct does not own or delete. The helpers at the end read those same
 * objects or step the same world, so a test switches freely between acting on the stage and
 * looking at the result.
 */
#pragma once
// A Quenby treatment stage built in code with the layout the stage expects, the three long-lived
// services, and sounds recorded by key.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestAnimation.h"
#include "TestPopup.h"
#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "stage/ItemDrag.h"
#include "state/GameManager.h"

namespace Testing {

// A controller whose default state "Idle" and every named state play a clip of `length` s.
inline std::shared_ptr<const Platform::AnimationControllerAsset> MakeController(
    const std::vector<std::string>& states, std::vector<Platform::AnimParameter> parameters = {},
    float length = 0.5f) {
    return ControllerAsset(states, std::move(parameters), length, length);
}

// Takes MakeController's default length, so every clip added this way lasts half a second. The
// component is returned so that a caller can keep its address or switch it off, as the badge row
// does.
inline Platform::AnimationController& AddController(
    Platform::SceneObject& o, const std::vector<std::string>& states,
    std::vector<Platform::AnimParameter> parameters = {}) {
    auto& c = o.AddComponent<Platform::AnimationController>();
    c.controller = MakeController(states, std::move(parameters));
    return c;
}

// Choices that have to be made before the constructor steps its frame; changing them afterwards
// has no effect on a scene already built.
struct StageOptions {
    int selectedPatientIndex = 1;
    // When false, no overlay is made, `loading` stays null and the stage is given a null
    // loadingHolder.
    bool withLoadingOverlay = true;
    // Called with the stage before the scene is born, to take pieces away.
    std::function<void(Quenby::MainStage::MainStageManager&)> adjust;
};

// The fields below are filled by the constructor and point into `t`, so none of them may be used
// after the StageScene has gone.
struct StageScene {
    Platform::RecordingAudioOutput sound;  // outlives the world, which may still stop channels
    TestWorld t;

    Quenby::GameManager* state = nullptr;
    AudioManager* audio = nullptr;
    Quenby::MainStage::MainStageManager* stage = nullptr;
    Quenby::InjuriesManager* injuries = nullptr;

    Platform::SceneObject* holder = nullptr;
    // The patients handed to the stage as its characters, in the same order. They sit under an
    // inactive parent and are not the patient on show, which Patient() finds in the holder.
    std::vector<Platform::SceneObject*> templates;
    Platform::SceneObject* tray = nullptr;
    std::vector<Common::MainStage::Item::Base::ItemDrag*> tools;
    Platform::SceneObject* doneMarks = nullptr;
    Platform::SceneObject* handClick = nullptr;
    Platform::SceneObject* settings = nullptr;
    Platform::AnimationController* settingsPanel = nullptr;
    Platform::SceneObject* nextPatient = nullptr;
    Platform::SceneObject* clock = nullptr;
    Platform::SceneObject* loading = nullptr;
    Platform::SceneObject* badgesPopup = nullptr;
    std::vector<Platform::AnimationController*> badges;
    Platform::SceneObject* audioButton = nullptr;
    Platform::SceneObject* colorTest = nullptr;
    Platform::SceneObject* colorNumbers = nullptr;
    Platform::SceneObject* noVideo = nullptr;
    Platform::ParticleEffect* particles = nullptr;
    std::vector<Platform::SceneObject*> groups;
    Platform::SceneObject* zoomButton = nullptr;
    Platform::SceneObject* itemsCover = nullptr;
    Platform::SceneObject* eyesInjuries = nullptr;

    explicit StageScene(StageOptions options = {}) {
        using namespace Platform;
        // The recorder goes in before any object exists, so no sound made during construction is
        // missed.
        t.world.Audio().SetOutput(&sound);
        for (const char* path : {"Scenes/Quenby/MainMenu", "Scenes/Quenby/PatientSelect"})
            t.world.Scenes().Add(path, [](Scene& s) {
                // Each destination scene holds just this marker, so finding "Arrived" tells a test
                // that a scene change went through without building the real menu.
                s.CreateObject("Arrived");
                return true;
            });

        state = &t.Make("State").AddComponent<Quenby::GameManager>();
        // Set before the stage object exists, so the stage cannot run a frame with a different
        // selection.
        state->selectedPatientIndex = options.selectedPatientIndex;
        SceneObject& audioObject = t.Make("Audio");
        // Both channels are made as children before the AudioManager is added to their parent, so
        // they are already there when it arrives.
        t.Make("Music", &audioObject).AddComponent<PlaybackChannel>();
        t.Make("Effects", &audioObject).AddComponent<PlaybackChannel>();
        audio = &audioObject.AddComponent<AudioManager>();
        // The key given here is the name that a test later passes to Sounds, so renaming one means
        // changing both.
        audio->clickSound = Clip("ButtonClick");
        audio->popupArriveSound = Clip("PopupArrive");
        audio->popupDepartSound = Clip("PopupDepart");
        audio->badgeEarnedSound = Clip("BadgeEarned");
        audio->smallClockSound = Clip("SmallClockSound");
        // Two separate empty pictures: nothing is drawn from them, but their addresses differ,
        // which is enough to tell the on image from the off image.
        audio->soundOnImageQuenby = std::make_shared<Picture>();
        audio->soundOffImageQuenby = std::make_shared<Picture>();
        t.Make("Ads").AddComponent<Common::Ads::AdsManager>();

        SceneObject& canvas = t.Make("Canvas");
        canvas.AddComponent<Canvas>();
        t.Make("TopLimit", &canvas).SetLocalPosition({0, 600, 0});

        holder = &t.Make("CharacterHolder", &canvas);
        AddController(*holder, {"CharacterZoomAnimation", "CharacterZoomAnimationReverse"});
        SceneObject& patients = t.Make("Patients", &canvas);
        // Deactivating the parent keeps both templates out of the running scene while each
        // template's own active flag stays on.
        patients.SetActive(false);
        for (int i = 0; i < 2; ++i) {
            SceneObject& p = t.Make("Patient" + std::to_string(i), &patients);
            // Each template gets its own place and scale, so a mix-up would show: patient 0 is at
            // (30, -40) with scale 0.5, patient 1 at (60, -80) with scale 0.75.
            p.AddRect().anchoredPosition = {30.0f * (i + 1), -40.0f * (i + 1)};
            p.SetLocalScale({0.5f + 0.25f * i, 0.5f + 0.25f * i, 1});
            // The face must stay the patient's first child, since PatientAnimator looks for the
            // animator there.
            AddController(t.Make("Face", &p), {"CharacterEZoom1", "CharacterEZoom2",
                                               "CharacterEZoom2Reverse", "CharacterENormalIdle"});
            templates.push_back(&p);
        }

        tray = &t.Make("Tray", &canvas);
        tray->SetActive(false);
        // "Counter" is the integer that Counter() reads back; it begins at 0.
        AddController(*tray, {"ShowItems"}, {{"Counter", AnimParameterType::Int, 0}});
        SceneObject& page = t.Make("Page", tray);
        t.Make("Background", &page);
        SceneObject& toolRow = t.Make("Tools", &page);
        for (int i = 0; i < 3; ++i) {
            SceneObject& tool = t.Make("Tool" + std::to_string(i), &toolRow);
            // The tools stand 200 apart along the tray: x is -300, -100 and 100 for tools 0, 1 and
            // 2.
            tool.SetLocalPosition({-300.0f + 200 * i, -500, 0});
            tool.AddComponent<Image>();
            tools.push_back(&tool.AddComponent<Common::MainStage::Item::Base::ItemDrag>());
            tools.back()->draggingSpeed = 20;
        }
        doneMarks = &t.Make("DoneMarks", &canvas);
        for (int i = 0; i < 2; ++i)
            t.Make("Mark" + std::to_string(i), doneMarks);
        handClick = &t.Make("HandClick", &canvas);

        settings = &t.Make("Settings", &canvas);
        settingsPanel =
            &AddController(t.Make("SettingsPanel", settings), {"OpenSettings", "CloseSettings"});
        nextPatient = &t.Make("NextPatient", &canvas);
        nextPatient->SetActive(false);
        clock = &t.Make("Clock", &canvas);
        clock->SetActive(false);
        AddController(t.Make("ClockFace", clock), {"SmallClockActive"});
        if (options.withLoadingOverlay) {
            loading = &t.Make("Loading", &canvas);
            // The overlay lies over the canvas, so it must not block input or it could swallow the
            // presses meant for the stage.
            loading->AddComponent<PanelGroup>().blocksInput = false;
            AddController(t.Make("LoadingImage", loading), {"LoadingArriving"});
        }

        // The four popups rest in four different directions from the centre, this one 1500 up and
        // the others right, left and down, so none of them overlap while closed.
        badgesPopup = &Popup(canvas, "Badges", {0, 1500});
        SceneObject& row = t.Make("Row", &t.Make("Frame", badgesPopup));
        for (int i = 0; i < 7; ++i) {
            auto& award = AddController(t.Make("Badge" + std::to_string(i), &row), {"Award"});
            // Switched off so that no award clip runs until something enables that badge's
            // animator.
            award.SetEnabled(false);
            badges.push_back(&award);
        }
        audioButton = &t.Make("AudioButton", &canvas);
        audioButton->AddComponent<Button>();
        t.Make("Icon", audioButton).AddComponent<Image>();
        colorTest = &Popup(canvas, "ColorTest", {2000, 0});
        colorNumbers = &Popup(canvas, "ColorNumbers", {-2000, 0});
        noVideo = &Popup(canvas, "NoVideo", {0, -1500});
        particles = &t.Make("Success", &canvas).AddComponent<ParticleEffect>();
        // This object and the two after it are not assigned to any stage field, so their names are
        // the link by which other code can find them.
        zoomButton = &t.Make("CharacterZoomButton", &canvas);
        itemsCover = &t.Make("ItemsCoverImage", &canvas);
        eyesInjuries = &t.Make("EyesInjuries", &canvas);

        // The injuries have a root of their own outside the canvas, and their three groups all
        // begin inactive.
        SceneObject& injuryRoot = t.Make("Injuries");
        injuries = &injuryRoot.AddComponent<Quenby::InjuriesManager>();
        SceneObject& groupRoot = t.Make("Groups", &injuryRoot);
        for (int i = 0; i < 3; ++i) {
            groups.push_back(&t.Make("Group" + std::to_string(i), &groupRoot));
            groups.back()->SetActive(false);
        }

        // The component is added first and its fields filled afterwards, so no frame may be
        // stepped between here and the end of the wiring.
        stage = &t.Make("Stage").AddComponent<Quenby::MainStage::MainStageManager>();
        stage->characters = {templates[0], templates[1]};
        stage->characterHolder = holder;
        stage->phasesAnimator = tray->GetComponent<AnimationController>();
        stage->colorTestMiniGame = colorTest;
        stage->colorNumbersMiniGame = colorNumbers;
        stage->itemDoneMarks = doneMarks;
        stage->itemsHolder = tray;
        stage->handClickHolder = handClick;
        stage->settingsButtonHolder = settings;
        stage->nextPatientButton = nextPatient;
        stage->clockTimer = clock;
        stage->loadingHolder = loading;
        stage->badgesPopup = badgesPopup;
        stage->audioButton = audioButton;
        // This field takes the popup's PanelGroup, while the other popups are handed over as
        // objects.
        stage->videoNotAvailablePopup = noVideo->GetComponent<PanelGroup>();
        stage->successParticleHolder = particles;
        // An empty std::function throws when called, so the default options must skip the call. It
        // runs after the wiring, so a field cleared by the hook stays cleared.
        if (options.adjust)
            options.adjust(*stage);
        t.Frames(1);
    }

    // The path follows from the key: "ButtonClick" gives "sounds/ButtonClick.wav". Every call
    // makes a new clip, so two clips with one key are equal by key but not by pointer.
    static std::shared_ptr<const Platform::AudioClip> Clip(const std::string& key) {
        auto c = std::make_shared<Platform::AudioClip>();
        c->key = key;
        c->path = "sounds/" + key + ".wav";
        return c;
    }

    // A closed popup: a panel group with a rectangle resting off screen and an "IsOpen" flag.
    Platform::SceneObject& Popup(Platform::SceneObject& parent, const std::string& name,
                                 Platform::Vec2 restingAt) {
        return Testing::ClosedPopup(t.Make(name, &parent), restingAt);
    }

    static Platform::PanelGroup* Group(Platform::SceneObject* o) {
        return o->GetComponent<Platform::PanelGroup>();
    }
    static bool IsOpen(Platform::SceneObject* popup) { return Testing::IsOpen(*popup); }
    int Counter() const {
        return tray->GetComponent<Platform::AnimationController>()->GetInteger("Counter");
    }
    // Counts one-shot plays only, not loops. The total includes plays from the scene's setup, so
    // compare it with a count taken just before the action under test.
    size_t Sounds(const std::string& key) const { return sound.Count("once", key); }
    // The placed patient: the holder's only child.
    Platform::SceneObject* Patient() const {
        // Null both for an empty holder and for one with several children, so an old patient left
        // beside a new one does not pass for a placed patient.
        return holder->ChildCount() == 1 ? holder->Children()[0].get() : nullptr;
    }
    Platform::AnimationController* PatientAnimator() const {
        Platform::SceneObject* p = Patient();
        return p ? p->Children()[0]->GetComponent<Platform::AnimationController>() : nullptr;
    }
    // Reports the operations back to back with no frame between them; step frames afterwards to
    // see what follows over time.
    void Report(int operations) {
        for (int i = 0; i < operations; ++i)
            stage->NewOperationFinished();
    }
    void PressKey(const std::string& key) {
        // The key is only queued here; the frame stepped next is what lets the scene read it.
        t.world.GetInput().QueueKey(key);
        t.Frames(1);
    }
    // Steps frames until the condition holds; the number of frames it took (or -1 past `limit`).
    int FramesUntil(const std::function<bool()>& condition, int limit = 600) {
        // The condition is tested after each frame, never before the first, so one that already
        // holds still costs a frame and returns 1. A test can therefore take any result above 0 as
        // success.
        for (int frames = 1; frames <= limit; ++frames) {
            t.Frames(1);
            if (condition())
                return frames;
        }
        return -1;
    }
};

}  // namespace Testing
