/*
 * Builds a whole treatment stage in memory, steps it one frame, and then lets a test drive it by
 * taps and read back what happened. The constructor attaches the recorders first, then makes the
 * services, the canvas tree and the stage, and wires the stage's references last. Handles to the
 * parts stay in public fields, so a test can look at an object directly or tap it through the
 * pointer queue. Input goes through world, camera and frame steps; results come back through the
 * trace and the objects' own state.
 */
#pragma once
// A Tavrel treatment stage built in code with the layout the stage expects: the tray with its
// phase pages and one tool, the top bar with its two buttons, the tutorial hint panel, the
// hand, the clock, three popups, and the long-lived services. The trace keeps the animation
// states, sounds and log lines in order.

#include <memory>
#include <string>
#include <vector>

#include "TestAnimation.h"
#include "TestPopup.h"
#include "TestWorld.h"
#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "stage/ItemDrag.h"
#include "stage/TraceEvents.h"
#include "state/GameManager.h"
#include "tavrel/MainStageManager.h"

namespace Testing {

struct TavrelScene {
    Platform::RecordingAudioOutput sound;  // outlives the world
    TraceEvents events;                    // outlives the world too
    // Members are destroyed in reverse order, so the world goes before the recorders it holds raw
    // pointers to. Keep it declared below both.
    TestWorld t;

    // Borrowed pointers to objects made through the world: the constructor fills them, nothing
    // here deletes them, and they are of no use once the world is gone.
    Quenby::GameManager* state = nullptr;
    AudioManager* audio = nullptr;
    Tavrel::MainStage::MainStageManager* stage = nullptr;
    Platform::SceneObject* tray = nullptr;
    Platform::AnimationController* pages = nullptr;
    Common::MainStage::Item::Base::ItemDrag* tool = nullptr;
    Platform::SceneObject* next = nullptr;
    Platform::SceneObject* previous = nullptr;
    Platform::SceneObject* tutorial = nullptr;
    Platform::Image* hint = nullptr;
    Platform::AnimationController* check = nullptr;
    Platform::AnimationController* hand = nullptr;
    Platform::SceneObject* clock = nullptr;
    Platform::ParticleEffect* success = nullptr;
    Platform::SceneObject* noVideo = nullptr;
    Platform::SceneObject* picker = nullptr;
    Platform::SceneObject* dialog = nullptr;

    // `complete` false leaves every reference of the stage unset.
    explicit TavrelScene(bool complete = true) {
        using namespace Platform;
        t.world.Audio().SetOutput(&sound);
        // Attached before the first object is made, so whatever is traced during the build and the
        // first frame is already in the list when a test starts.
        t.world.SetTrace(&events.trace);
        state = &t.Make("State").AddComponent<Quenby::GameManager>();
        state->SetSelectedGameToPlay(Common::Game::Tavrel);
        SceneObject& audioObject = t.Make("Audio");
        t.Make("Music", &audioObject).AddComponent<PlaybackChannel>();
        t.Make("Effects", &audioObject).AddComponent<PlaybackChannel>();
        audio = &audioObject.AddComponent<AudioManager>();
        audio->popupArriveSound = Clip("PopupArrive");
        audio->popupDepartSound = Clip("PopupDepart");
        audio->smallClockSound = Clip("SmallClockSound");
        audio->smallParticleSound = Clip("SmallParticle");

        SceneObject& canvas = t.Make("Canvas");
        canvas.AddComponent<Canvas>();
        t.Make("TopLimit", &canvas).SetLocalPosition({0, 600, 0});
        tray = &t.Make("ItemsHolder", &canvas);
        // Has to stay the tray's first child: TavrelTools takes tray->Child(0) as the page its
        // tools are made on.
        SceneObject& pageHolder = t.Make("Pages", tray);
        // One state for each turn between neighbouring pages, 1 to 2 to 3 and back; there is no
        // direct turn between 1 and 3.
        pages = &Animated(pageHolder, {"Phase1To2", "Phase2To3", "Phase3To2", "Phase2To1"});
        SceneObject& toolObject = t.Make("Tool", &pageHolder);
        toolObject.SetLocalPosition({-400, -500, 0});
        toolObject.AddComponent<Image>();
        toolObject.AddComponent<ContactArea>().size = {60, 60};
        tool = &toolObject.AddComponent<Common::MainStage::Item::Base::ItemDrag>();
        tool->draggingSpeed = 20;

        SceneObject& topMenu = t.Make("TopMenu", &canvas);
        t.Make("Home", &topMenu);
        next = &Clickable(topMenu, "Next", {500, 600});
        // The stage is handed only the top menu, not the buttons, so their names and their order
        // after Home are part of the layout.
        previous = &Clickable(topMenu, "Previous", {-500, 600});
        previous->SetActive(false);

        tutorial = &t.Make("Tutorial", &canvas);
        SceneObject& panel = t.Make("Panel", tutorial);
        hint = &t.Make("Hint", &t.Make("HintFrame", &panel)).AddComponent<Image>();
        check = &Animated(t.Make("Check", &t.Make("CheckFrame", &panel)),
                          {"CheckIconVisible", "CheckIconInvis"});
        tutorial->SetActive(false);

        hand = &Animated(t.Make("Hand", &canvas), {"FrontToBackTurn", "BackToFrontTurn"});
        clock = &t.Make("Clock", &canvas);
        Animated(t.Make("ClockFace", clock), {"SmallClockActive"});
        clock->SetActive(false);
        success = &t.Make("Success", &canvas).AddComponent<ParticleEffect>();
        // Each popup rests well away from the centre on its own side: below, above and to the
        // right. Only this one is handed to the stage; the other two are reached through their
        // fields.
        noVideo = &Popup(canvas, "NoVideo", {0, -1500});
        picker = &Popup(canvas, "PlasterPicker", {0, 1500});
        dialog = &Popup(canvas, "VideoDialog", {1800, 0});

        stage = &t.Make("Stage").AddComponent<Tavrel::MainStage::MainStageManager>();
        // TavrelTools dereferences stage->handAnimator in its constructor, so it depends on the
        // default, complete scene.
        if (complete) {
            stage->itemsHolder = tray;
            stage->topMenu = &topMenu;
            stage->tutorialHolder = tutorial;
            stage->handAnimator = hand;
            stage->clockTimer = clock;
            stage->successParticleHolder = success;
            stage->videoNotAvailablePopup = noVideo->GetComponent<PanelGroup>();
        }
        // The first frame runs only after the references are set; stepped earlier, a complete
        // scene would meet the stage with them still null.
        t.Frames(1);
    }
    // The body runs before any member is destroyed, so the world is already detached from the
    // trace when it is torn down.
    ~TavrelScene() { t.world.SetTrace(nullptr); }

    static std::shared_ptr<const Platform::AudioClip> Clip(const std::string& key) {
        auto c = std::make_shared<Platform::AudioClip>();
        c->key = key;
        c->path = "sounds/" + key + ".wav";
        return c;
    }
    Platform::SceneObject& Clickable(Platform::SceneObject& parent, const std::string& name,
                                     Platform::Vec2 at) {
        Platform::SceneObject& o = t.Make(name, &parent);
        o.SetLocalPosition({at.x, at.y, 0});
        o.AddComponent<Platform::Image>();
        o.AddComponent<Platform::Button>();
        return o;
    }
    Platform::SceneObject& Popup(Platform::SceneObject& parent, const std::string& name,
                                 Platform::Vec2 restingAt) {
        return Testing::ClosedPopup(t.Make(name, &parent), restingAt);
    }
    static Platform::PanelGroup* Group(Platform::SceneObject* o) {
        return o->GetComponent<Platform::PanelGroup>();
    }
    // The Testing:: prefix is needed because this member hides the free function of the same name;
    // unqualified, the call would find only the pointer version.
    static bool IsOpen(Platform::SceneObject* popup) { return Testing::IsOpen(*popup); }

    Platform::Vec2 ScreenOf(const Platform::SceneObject& o) const {
        return t.world.GetCamera().WorldToScreen(o.Position()).XY();
    }
    // A finger's tap, as a backend delivers it.
    void Tap(const Platform::SceneObject& o) {
        t.world.GetInput().QueuePointerDown(ScreenOf(o));
        t.Frames(1);
        // Press and release get a frame each, and the position is worked out again here, so the
        // release follows an object that moved during the press.
        t.world.GetInput().QueuePointerUp(ScreenOf(o));
        t.Frames(1);
    }

    std::vector<std::string> Events(const std::vector<std::string>& prefixes = {}) {
        return events.Take(prefixes);
    }
};

}  // namespace Testing
