#pragma once
// A world for the menus: the three long-lived services, every scene the menus go to (each an
// empty scene with one object named after it), the link opener recorded, and helpers for the
// loading overlay, popups and taps. The trace keeps the animation states, sounds and log lines.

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
#include "platform/core/Ui.h"
#include "stage/TraceEvents.h"
#include "state/GameManager.h"

namespace Testing {

struct MenuWorld {
    Platform::RecordingAudioOutput sound;  // outlives the world
    TraceEvents events;                    // outlives the world too
    TestWorld t;
    std::vector<std::string> links;

    Quenby::GameManager* state = nullptr;
    AudioManager* audio = nullptr;
    Common::Ads::AdsManager* ads = nullptr;
    Platform::PlaybackChannel* music = nullptr;

    MenuWorld() {
        using namespace Platform;
        t.world.Audio().SetOutput(&sound);
        t.world.SetTrace(&events.trace);
        t.world.SetUrlOpener([this](const std::string& address) { links.push_back(address); });
        for (const char* path :
             {"Scenes/Common/MainMenu", "Scenes/Quenby/MainMenu", "Scenes/Tavrel/MainMenu",
              "Scenes/Tavrel/SplashScreen", "Scenes/Quenby/PatientSelect",
              "Scenes/Tavrel/PatientSelect", "Scenes/Quenby/MainStage", "Scenes/Tavrel/MainStage"})
            t.world.Scenes().Add(path, [](Scene& scene) {
                scene.CreateObject("Arrived");
                return true;
            });
        state = &Make("State").AddComponent<Quenby::GameManager>();
        SceneObject& audioObject = Make("Audio");
        music = &Make("Music", &audioObject).AddComponent<PlaybackChannel>();
        music->loop = true;
        Make("Effects", &audioObject).AddComponent<PlaybackChannel>();
        audio = &audioObject.AddComponent<AudioManager>();
        audio->quenby = Clip("MusicQuenby");
        audio->tavrel = Clip("MusicTavrel");
        for (auto [field, key] : {std::pair{&AudioManager::clickSound, "ButtonClick"},
                                  {&AudioManager::popupArriveSound, "PopupArrive"},
                                  {&AudioManager::popupDepartSound, "PopupDepart"},
                                  {&AudioManager::patientSelectedSound, "PatientSelected"},
                                  {&AudioManager::wrongSound, "WrongSound"}})
            audio->*field = Clip(key);
        ads = &Make("Ads").AddComponent<Common::Ads::AdsManager>();
        t.Frames(1);
    }
    ~MenuWorld() { t.world.SetTrace(nullptr); }

    static std::shared_ptr<const Platform::AudioClip> Clip(const std::string& key) {
        auto c = std::make_shared<Platform::AudioClip>();
        c->key = key;
        c->file = "sounds/" + key + ".wav";
        c->length = 0.2;
        return c;
    }

    // A controller with a Base layer whose default state is "Idle" and one state per name.
    static Platform::AnimationController& Animated(Platform::SceneObject& o,
                                                   const std::vector<std::string>& states,
                                                   bool withIsOpen = false) {
        return Testing::Animated(o, states, withIsOpen);
    }
    // The loading overlay: a panel group that lets input through, with a curtain (child 0)
    // that has "LoadingArriving" and "LoadingDeparting".
    Platform::SceneObject& Overlay(Platform::SceneObject* parent = nullptr) {
        Platform::SceneObject& holder = Make("LoadingHolder", parent);
        holder.AddComponent<Platform::PanelGroup>().blocksInput = false;
        Animated(Make("Curtain", &holder), {"LoadingArriving", "LoadingDeparting"});
        return holder;
    }
    static bool Blocks(const Platform::SceneObject& overlay) {
        return overlay.GetComponent<Platform::PanelGroup>()->blocksInput;
    }
    Platform::SceneObject& Popup(Platform::SceneObject& parent, const std::string& name,
                                 Platform::Vec2 restingAt) {
        return Testing::ClosedPopup(Make(name, &parent), restingAt);
    }
    static bool IsOpen(const Platform::SceneObject& popup) { return Testing::IsOpen(popup); }
    Platform::SceneObject& Clickable(Platform::SceneObject& parent, const std::string& name,
                                     Platform::Vec2 at, Platform::Vec2 size = {200, 200}) {
        Platform::SceneObject& o = Make(name, &parent);
        o.SetLocalPosition({at.x, at.y, 0});
        o.AddComponent<Platform::Image>().size = size;
        o.AddComponent<Platform::Button>();
        return o;
    }
    Platform::Vec2 ScreenOf(const Platform::SceneObject& o) const {
        return t.world.GetCamera().WorldToScreen(o.Position()).XY();
    }
    // A finger's tap, as a backend delivers it.
    void Tap(const Platform::SceneObject& o) {
        Platform::Vec2 at = ScreenOf(o);
        t.world.GetInput().QueuePointerDown(at);
        t.Frames(1);
        t.world.GetInput().QueuePointerUp(at);
        t.Frames(1);
    }

    // An object of the active scene (the test world's own scene is gone after a load).
    Platform::SceneObject& Make(std::string name, Platform::SceneObject* parent = nullptr) {
        return t.world.ActiveScene().CreateObject(std::move(name), parent);
    }
    std::string ScenePath() { return t.world.ActiveScene().Path(); }
    std::vector<std::string> Events(const std::vector<std::string>& prefixes = {}) {
        return events.Take(prefixes);
    }
};

}  // namespace Testing
