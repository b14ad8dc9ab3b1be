#pragma once
// The program: wires the engine, its services and the scenes together from the command line's
// options, and runs (in a window, or headless), dumps or checks the start scene.
//
// The scenes are those of the scene index (assets/scenes/index.json, when there is one), then
// the scenes made in code; --scene may also name a scene file of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/adverts/SimulatedAdNetwork.h"
#include "platform/assets/AssetStore.h"
#include "platform/assets/SceneCatalog.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

namespace App {

class Application {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Exit statuses besides 0 and CommandLine::kUsageError.
    static constexpr int kSceneError = 1;
    // A window run on a machine without a display: as for a bad command line, the run cannot
    // go as asked.
    static constexpr int kNoDisplay = 2;
    // An output (the trace, the frame times, a screenshot, the standard output) could not be
    // written whole; the run itself went on.
    static constexpr int kOutputError = 3;
    // A longer script is not one anybody wrote.
    static constexpr uintmax_t kMostScriptBytes = 16 << 20;

    explicit Application(Options options);
    ~Application();
    // Runs what the options ask for and returns the exit status. Problems are reported as one
    // line on stderr each. (In the browser a play run's frames come after this has returned: the
    // program runs through Main.)
    int Run();
    // The program's run, from main: Run, on an application of its own. In the browser a play run
    // goes on after main has returned, a frame each time the page is repainted; the application
    // lives until the last frame, and the program ends then with the status Run would have
    // returned.
    static int Main(Options options);
    // Called before each frame of a run, after the script has queued its input, with the coming
    // frame's length; returning false ends the run (the monkey test drives and watches the game
    // through it).
    void SetFrameHook(std::function<bool(Platform::World&, double dt)> hook) {
        _frameHook = std::move(hook);
    }

private:
    // False (reported) when --trace or --frame-times names an input (or each other).
    bool OutputsLeaveInputsAlone() const;
    // The run's status once the outputs are accounted for: each one that could not be written
    // whole is reported, and a run that went well otherwise ends with kOutputError.
    int OutputStatus(int status);
    bool OpenTrace();
    bool ReadScript();
    // False (reported) when the scene index is broken.
    bool ReadScenes();
    void MakeWorld();
    // The start scene's build index, or -1 (reported) when --scene names none.
    int StartScene() const;
    // Loads a scene now; false (logged) when its builder failed.
    bool Load(int index);
    // The run's start: the long-lived services first when --game or --patient chose for them,
    // then the scene at `index`, with the choice applied. False when the scene failed.
    bool LoadStart(int index);
    int DumpScene(int index);
    int Check();
    int Play(int index);
    // After a play run's last frame: closes the window and sets _status.
    void EndPlay();
    // --game and --patient, as the game-select menu and the patient selection would set them.
    void ApplyStartSelection();

    Options _options;
    std::unique_ptr<Platform::Trace> _trace;  // outlives the world, which writes to it
    std::optional<Platform::ScriptPlayer> _script;
    Platform::ComponentRegistry _registry;
    std::unique_ptr<Platform::AssetStore> _assets;
    std::unique_ptr<Platform::SceneCatalog> _catalog;  // scene files; outlives the world's builders
    Platform::SceneDocuments _documents;               // their parsed JSON, shared by the builds
    // The advert network outlives the world, which holds it while it lives.
    std::unique_ptr<Platform::SimulatedAdNetwork> _adverts;
    std::unique_ptr<Platform::World> _world;
    uint64_t _seed = 0;
    bool _lastBuildOk = true;
    std::function<bool(Platform::World&, double)> _frameHook;
    // What a play run uses besides the application: the window, the frame-time file. On the heap,
    // as the browser plays the frames after Play has returned; gone with the world's window.
    struct PlayState;
    std::unique_ptr<PlayState> _play;
    int _status = 0;
    // The outputs that could not be written (said at the end of the run).
    std::vector<std::string> _failedOutputs;
    // Made by Main and left playing by it: the run's end deletes it (the browser).
    bool _ownsItself = false;
};

}  // namespace App
