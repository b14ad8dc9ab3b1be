#pragma once
// The world: the active scene, the objects that survive scene loads, the frame loop and the
// engine services. One frame of length dt runs, always in this order:
//
//   1. pending scene load (survivors stay), new objects' OnCreated / OnEnabled
//   2. BeforeFirstFrame of components that have not had it
//   3. input: sample pointer and keys, pointer events to UI elements, pause / resume
//   4. physics steps of 0.02 s: EachPhysicsStep, contacts, routines waiting for a physics step
//   5. EachFrame
//   6. advert events raised since the last frame (on any thread) are handed to their adverts,
//      in order; then due scheduled calls, then due routines (next frame, seconds, until)
//   7. AfterAllUpdates
//   8. animation and particle evaluation, sound bookkeeping
//   9. drawing (when a backend draws)
//  10. routines waiting for the end of the frame
//  11. due destroys
//
// Game time advances by dt at the start of the frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Adverts.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Trace.h"

namespace Platform {

class ContactSystem;
class AnimationSystem;
class ParticleSystem;
class AudioSystem;
class AudioOutput;
class UiSystem;

struct WorldOptions {
    uint64_t seed = 1;
    Screen screen{};
};

class World {
public:
    static constexpr double kPhysicsStep = 0.02;

    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- scenes ---
    SceneRegistry& Scenes() { return _registry; }
    // Loads a scene by path or short name at the start of the next frame. False if unknown.
    bool LoadScene(std::string_view pathOrName);
    // Replaces the active scene now (start-up and tests); same as the frame's first step. False
    // for an unknown scene or one whose building failed (what could be built stays).
    bool LoadSceneNow(std::string_view pathOrName);
    Scene& ActiveScene() { return *_active; }
    // The holder of objects that survive scene loads.
    Scene& Survivors() { return *_survivors; }
    // Says that LoadScene will load this scene soon, while the current one still shows (the
    // loading overlay says it once its curtain covers the screen). The scene is built now, in a
    // frame nobody sees, and its objects wait unborn, out of every search and callback, until
    // the load takes them and only starts them; a window backend makes their pictures
    // meanwhile. A load of another scene, or another scene named, throws them away. The
    // builder runs now, not at the load (what it reads of the world, it reads now). False for
    // an unknown scene.
    bool PrepareScene(std::string_view pathOrName);
    // The scene PrepareScene built since the last load, or nullptr.
    const Scene* ComingScene() const { return _coming.get(); }
    // A fresh, unregistered scene made active (tests that build objects in code).
    Scene& NewEmptyScene(std::string path = "Scenes/Test");
    void KeepAcrossScenes(SceneObject& object);
    bool SceneStarted() const { return _sceneStarted; }

    // --- objects ---
    // By path from a root of the active scene, then of the survivors; inactive ones included.
    SceneObject* Find(std::string_view path) const;
    // First object with the name (hierarchy order); inactive ones only when asked.
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy())
                return true;
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject([&](SceneObject& o) {
            if (includeInactive || o.ActiveInHierarchy())
                for (T* t : o.GetComponents<T>())
                    out.push_back(t);
            return true;
        });
        return out;
    }
    // Visits every object of the active scene then the survivors; stop by returning false.
    void ForEachObject(const std::function<bool(SceneObject&)>& visit) const;
    // Deep copy with components, field values and children; references inside the copied tree
    // point to the copies. The copy is placed under `parent` (or as a root of the active scene)
    // and has had its OnCreated / OnEnabled when this returns.
    SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);
    // Destroys at the end of this frame (inactive at once), or at the first end of frame at or
    // after `delay` seconds.
    void Destroy(SceneObject& object, double delay = 0);
    void Destroy(Component& component);
    // Runs OnCreated / OnEnabled of objects made since the last call (also done at each step).
    void FlushBirths();

    // --- the frame ---
    void Step(double dt);
    // Steps frames of dt until `seconds` of game time have passed.
    void Run(double seconds, double dt = 1.0 / 60.0);
    double Time() const { return _time; }
    double DeltaTime() const { return _dt; }
    uint64_t Frame() const { return _frame; }
    // Scenes loaded so far (a new scene makes it grow by one).
    uint64_t SceneLoads() const { return _sceneLoads; }
    // Called at the drawing step.
    void SetDrawHook(std::function<void(World&)> hook) { _drawHook = std::move(hook); }
    // Called when the frame has ended (the script player and the trace use it).
    void SetEndOfFrameHook(std::function<void(World&)> hook) { _endHook = std::move(hook); }

    // --- services ---
    Input& GetInput() { return _input; }
    const Input& GetInput() const { return _input; }
    Screen& GetScreen() { return _screen; }
    const Camera& GetCamera() const { return _camera; }
    Random& GetRandom() { return _random; }
    // Preference store (a memory store unless one is set); writes are traced.
    PreferenceStore& Prefs();
    void SetPrefs(std::unique_ptr<PreferenceStore> store);
    ContactSystem& Contacts() { return *_contacts; }
    AnimationSystem& Animation() { return *_animation; }
    ParticleSystem& Particles() { return *_particles; }
    AudioSystem& Audio() { return *_audio; }
    UiSystem& Ui() { return *_ui; }
    // The advert layer: the network in use and the adverts the game holds.
    AdvertSystem& Adverts() { return *_adverts; }
    RoutineSystem& Routines() { return _routines; }
    CallScheduler& Calls() { return _calls; }
    // The trace (not owned); nullptr for none. Log lines go to the trace too.
    void SetTrace(Trace* trace);
    void TraceWrite(const TraceEvent& event);
    bool Tracing() const { return _trace != nullptr; }
    // Opens a web address through the backend (after its parental gate); traced.
    void SetUrlOpener(std::function<void(const std::string&)> opener) {
        _urlOpener = std::move(opener);
    }
    void OpenUrl(const std::string& address);

    // --- the scene's controller ---
    // The component that runs the active scene (a treatment stage, a patient selection) makes
    // itself known here when it is created; others ask for the interface they need and get
    // nullptr when the scene has no controller, or one that does not offer it.
    void SetSceneController(Component& controller) { _sceneController = &controller; }
    template <class T>
    T* SceneController() const {
        return dynamic_cast<T*>(_sceneController.Get());
    }

    // Number of components currently getting callbacks.
    size_t LiveComponentCount() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Scene;

    bool DoLoadScene(int index);
    // Throws the scene built by PrepareScene away (never born: no callback).
    void DropComingScene();
    void UpdateLiveness(Component& c);
    void UpdateSubtreeLiveness(SceneObject& o);
    void MarkDestroying(SceneObject& o);
    void FreeObject(SceneObject& o);
    void FlushDestroys(bool all);
    void NoteBirth(SceneObject& o) {
        (_buildingAhead ? _comingBirths : _births).push_back(o.Handle());
    }
    void Birth(SceneObject& o);
    template <class F>
    void ForEachLive(F f);
    void CompactLive();

    WorldOptions _options;
    Screen _screen;
    Camera _camera{&_screen};
    Input _input;
    Random _random;
    SceneRegistry _registry;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _survivors;
    int _pendingScene = -1;
    uint64_t _sceneLoads = 0;
    // Built by PrepareScene for the load to take: its objects' births, in the order a build
    // at the load would have noted them, and what its builder returned.
    std::unique_ptr<Scene> _coming;
    std::vector<HandleId> _comingBirths;
    bool _comingBuilt = false;
    bool _buildingAhead = false;
    bool _sceneStarted = false;

    double _time = 0, _dt = 0, _physicsAccumulator = 0;
    uint64_t _frame = 0;
    std::vector<Component*> _live;  // components getting callbacks, in the order they became live
    size_t _liveHoles = 0;
    std::vector<HandleId> _births;
    struct PendingDestroy {
        HandleId target;
        double due;
        bool component;
    };
    std::vector<PendingDestroy> _destroys;

    RoutineSystem _routines;
    CallScheduler _calls;
    std::unique_ptr<ContactSystem> _contacts;
    std::unique_ptr<AnimationSystem> _animation;
    std::unique_ptr<ParticleSystem> _particles;
    std::unique_ptr<AudioSystem> _audio;
    std::unique_ptr<UiSystem> _ui;
    std::unique_ptr<AdvertSystem> _adverts;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<PreferenceStore> _tracedPrefs;
    Trace* _trace = nullptr;
    int _logSink = 0;
    std::function<void(World&)> _drawHook, _endHook;
    std::function<void(const std::string&)> _urlOpener;
    Ref<Component> _sceneController;
};

}  // namespace Platform
