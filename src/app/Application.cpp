#include "app/Application.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "ads/AdsManager.h"
#include "app/DemoScene.h"
#include "app/GameComponents.h"
#include "audio/AudioManager.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/RasterFileCache.h"
#include "state/GameManager.h"

namespace App {
namespace {

constexpr const char* kSceneIndex = "scenes/index.json";
// The long-lived services every scene carries.
constexpr const char* kServicesTemplate = "templates/Services.json";

void Report(const std::string& line) {
    std::fprintf(stderr, "clinic: %s\n", line.c_str());
}

}  // namespace

Application::Application(Options options) : _options(std::move(options)) {}

Application::~Application() {
    if (_adverts)
        _adverts->Disconnect();  // while the world is still there
}

int Application::Run() {
    if (!OutputsLeaveInputsAlone() || !OpenTrace() || !ReadScript())
        return CommandLine::kUsageError;
    if (!ReadScenes())
        return kSceneError;
    MakeWorld();
    if (_options.check)
        return OutputStatus(Check());
    int start = StartScene();
    if (start < 0)
        return CommandLine::kUsageError;
    if (_options.dumpScene)
        return OutputStatus(DumpScene(start));
    return Play(start);
}

bool Application::OutputsLeaveInputsAlone() const {
    // Writing a file truncates it first: an output that names an input (or the other output)
    // would wipe it before it is read.
    struct File {
        const char* flag;
        const std::string* name;
    };
    const File inputs[] = {{"--script", &_options.script},
                           {"--scene", &_options.scene},
                           {"--prefs", &_options.prefs},
                           {"--trace", &_options.trace}};
    const File outputs[] = {{"--trace", &_options.trace}, {"--frame-times", &_options.frameTimes}};
    for (const File& out : outputs)
        for (const File& in : inputs) {
            if (out.name == in.name || out.name->empty() || in.name->empty())
                continue;
            std::error_code ec;
            if (*out.name == *in.name || std::filesystem::equivalent(*out.name, *in.name, ec)) {
                Report(std::string(out.flag) + " " + *out.name + " names the same file as " +
                       in.flag + ": choose another file");
                return false;
            }
        }
    return true;
}

int Application::OutputStatus(int status) {
    std::vector<std::string> failed = std::move(_failedOutputs);
    if (_trace && !_trace->Ok())
        failed.push_back("the trace file " + _options.trace + " (written only in part)");
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        failed.push_back("the standard output");
    for (const std::string& what : failed)
        Report("could not write " + what);
    return failed.empty() || status != 0 ? status : kOutputError;
}

bool Application::OpenTrace() {
    if (_options.trace.empty())
        return true;
    _trace = Platform::Trace::ToFile(_options.trace);
    if (!_trace)
        Report("cannot write the trace file " + _options.trace);
    return _trace != nullptr;
}

bool Application::ReadScript() {
    if (_options.script.empty())
        return true;
    // Only a plain file: a folder reads as nothing, a device can read without end, a FIFO waits.
    std::error_code ec;
    auto status = std::filesystem::status(_options.script, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        Report("the script " + _options.script + " is not a plain file (" +
               (std::filesystem::is_directory(status) ? "a folder" : "a device or a pipe") + ")");
        return false;
    }
    auto size = std::filesystem::file_size(_options.script, ec);
    if (!ec && size > kMostScriptBytes) {
        Report("the script " + _options.script + " is longer than " +
               std::to_string(kMostScriptBytes) + " bytes");
        return false;
    }
    std::ifstream in(_options.script);
    if (!in) {
        Report("cannot read the script file " + _options.script);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    _script = Platform::ScriptPlayer::Parse(text.str(), _options.script, error);
    if (!_script)
        Report(error);
    return _script.has_value();
}

bool Application::ReadScenes() {
    RegisterGameComponents(_registry);
    _assets = std::make_unique<Platform::AssetStore>(Platform::AssetStore::DefaultRoots());
    _catalog = std::make_unique<Platform::SceneCatalog>(_registry, *_assets);
    if (!_assets->Resolve(kSceneIndex).empty()) {
        std::string error;
        if (!_catalog->ReadIndex(kSceneIndex, error)) {
            Report(error);
            return false;
        }
    }
    // A scene file named on the command line (not a scene path of the index): one of the
    // index's own files, however it is named, starts as that scene; another file is added.
    const std::string& scene = _options.scene;
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!scene.empty() && !_catalog->FindEntry(scene) && fs::is_regular_file(scene, ec)) {
        fs::path file = fs::weakly_canonical(fs::absolute(scene, ec), ec);
        if (ec)
            file = fs::absolute(scene, ec).lexically_normal();
        for (const std::string& root : _assets->Roots()) {
            fs::path inside = file.lexically_relative(fs::weakly_canonical(root, ec));
            if (inside.empty() || *inside.begin() == "..")
                continue;
            if (const Platform::SceneFileEntry* entry =
                    _catalog->FindEntry(inside.generic_string())) {
                _options.scene = entry->path;
                return true;
            }
        }
        _catalog->AddEntry({scene, file.string()});
    }
    return true;
}

void Application::MakeWorld() {
    Platform::WorldOptions world;
    if (_options.seed) {
        world.seed = *_options.seed;
    } else if (!_options.headless) {
        // A played game differs from run to run; the seed is logged so a run can be repeated.
        world.seed = std::random_device{}();
    }
    if (_options.width)
        world.screen.width = *_options.width;
    if (_options.height)
        world.screen.height = *_options.height;
    _world = std::make_unique<Platform::World>(world);
    _seed = world.seed;
    _world->SetTrace(_trace.get());

    // The simulated advert network, as --ads says; its timings follow the seed.
    Platform::SimulatedAdSettings ads;
    ads.seed = world.seed;
    switch (_options.ads) {
        case AdsBehaviour::Fill:
            ads.fill = Platform::AdFill::Fill;
            break;
        case AdsBehaviour::NoFill:
            ads.fill = Platform::AdFill::NoFill;
            break;
        case AdsBehaviour::Fail:
            ads.fill = Platform::AdFill::Fail;
            break;
        case AdsBehaviour::Slow:
            ads.fill = Platform::AdFill::Slow;
            break;
    }
    _adverts = std::make_unique<Platform::SimulatedAdNetwork>(ads);
    _adverts->Connect(*_world);

    if (!_options.prefs.empty()) {
        _world->SetPrefs(std::make_unique<Platform::FilePreferenceStore>(
            _options.prefs, Quenby::GameManager::PreferenceRules()));
    } else if (!_options.headless) {
        std::string file = Platform::FilePreferenceStore::UserDataPath();
        if (!file.empty())
            _world->SetPrefs(std::make_unique<Platform::FilePreferenceStore>(
                file, Quenby::GameManager::PreferenceRules()));
    }

    // Every builder reports through _lastBuildOk, so a broken scene can end the program. A scene
    // built aside (the window preparing the next scene's pictures) reports nothing: the same
    // build in the world itself follows and says it.
    auto add = [this](std::string path, Platform::SceneBuilder build,
                      std::vector<std::string> next = {}) {
        _world->Scenes().Add(
            std::move(path),
            [this, build](Platform::Scene& scene) {
                bool ok = build(scene);
                if (&scene.GetWorld() == _world.get())
                    _lastBuildOk = ok;
                return ok;
            },
            std::move(next));
    };
    for (const Platform::SceneFileEntry& e : _catalog->Entries()) {
        add(
            e.path,
            [this, file = e.file](Platform::Scene& scene) {
                Platform::SceneLoader loader(_registry, *_assets, &_documents);
                std::vector<std::string> errors;
                bool ok = loader.Load(scene, file, errors);
                if (&scene.GetWorld() == _world.get())
                    for (const std::string& error : errors)
                        Report(error);
                return ok;
            },
            e.next);
    }
    add(DemoScene::Path, DemoScene::Build);
    // "PatientSelect" is the patient selection of the game being played.
    _world->Scenes().SetAlias([](std::string_view name) -> std::string {
        if (name != "PatientSelect")
            return {};
        auto& state = Quenby::GameManager::Instance;
        bool tavrel = state && state->SelectedGameToPlay() == Common::Game::Tavrel;
        return tavrel ? "Scenes/Tavrel/PatientSelect" : "Scenes/Quenby/PatientSelect";
    });
}

int Application::StartScene() const {
    const auto& entries = _world->Scenes().Entries();
    if (_options.scene.empty())
        return entries.empty() ? -1 : 0;
    int index = _world->Scenes().Resolve(_options.scene);
    if (index < 0) {
        std::string known;
        for (const auto& e : entries)
            known += (known.empty() ? "" : ", ") + e.path;
        Report("--scene: no scene \"" + _options.scene + "\" (the scenes are: " + known + ")");
    }
    return index;
}

bool Application::Load(int index) {
    _lastBuildOk = true;
    _world->LoadSceneNow(_world->Scenes().Entry(index)->path);
    return _lastBuildOk;  // the builder and the world have said what is wrong
}

int Application::DumpScene(int index) {
    if (!Load(index))
        return kSceneError;
    _world->ForEachObject([](Platform::SceneObject& o) {
        std::string line = o.Path();
        for (const auto& c : o.Components())
            line += std::string(" ") + c->ComponentTypeName();
        std::printf("%s\n", line.c_str());
        return true;
    });
    return 0;
}

int Application::Check() {
    // Scene files and every asset file, each in a scratch world.
    std::vector<std::string> problems = _catalog->Check();
    // The font every text is drawn with (checked with the fonts folder when it is there).
    if (_assets->Resolve(Platform::DesktopBackend::kDefaultFont).empty())
        problems.push_back(std::string("no font \"") + Platform::DesktopBackend::kDefaultFont +
                           "\": texts will not show");
    // The scenes made in code.
    const auto& entries = _world->Scenes().Entries();
    for (size_t i = _catalog->Entries().size(); i < entries.size(); ++i) {
        if (!Load(static_cast<int>(i))) {
            problems.push_back(entries[i].path + ": the scene could not be built");
            continue;
        }
        _world->ForEachObject([&](Platform::SceneObject& o) {
            for (const auto& c : o.Components()) {
                std::vector<std::string> lines;
                c->CheckLayout(lines);
                for (const std::string& line : lines)
                    problems.push_back(entries[i].path + ": " + o.Path() + ": " +
                                       c->ComponentTypeName() + ": " + line);
            }
            std::vector<std::string> touch;
            Platform::CheckTouchSize(o, touch);
            for (const std::string& line : touch)
                problems.push_back(entries[i].path + ": " + o.Path() + ": " + line);
            return true;
        });
    }
    for (const std::string& p : problems)
        Report(p);
    std::printf("checked %zu scene(s) and the asset files: %zu problem(s)\n", entries.size(),
                problems.size());
    return problems.empty() ? 0 : kSceneError;
}

void Application::ApplyStartSelection() {
    if (!_options.game && !_options.patient)
        return;
    auto& state = Quenby::GameManager::Instance;
    if (!state) {
        Platform::Log::Warning("--game and --patient need a scene with the game state");
        return;
    }
    if (_options.patient)
        state->selectedPatientIndex = *_options.patient;
    if (_options.game) {
        // As the game-select menu does: the game, its unlock lists and its music.
        state->SetSelectedGameToPlay(*_options.game == StartGame::Tavrel ? Common::Game::Tavrel
                                                                         : Common::Game::Quenby);
        if (auto& audio = AudioManager::Instance) {
            audio->UpdateBackgroundMusic();
            audio->FadeInBackgroundMusic(3, true);
        }
        // The game select also asks for the banner.
        if (auto& ads = Common::Ads::AdsManager::Instance)
            ads->ShowBanner();
    }
}

bool Application::LoadStart(int index) {
    // --game and --patient are set as the menus would set them: on the long-lived services, which
    // come up first, before the start scene (whose own copies then stand down).
    bool selected = false;
    if ((_options.game || _options.patient) && !_assets->Resolve(kServicesTemplate).empty()) {
        Platform::Scene& boot = _world->NewEmptyScene("Scenes/Start");
        Platform::SceneLoader loader(_registry, *_assets);
        std::vector<std::string> errors;
        if (!loader.LoadText(
                boot, std::string(R"({"objects": [{"template": ")") + kServicesTemplate + "\"}]}",
                "start", errors))
            for (const std::string& e : errors)
                Report(e);
        _world->FlushBirths();
        ApplyStartSelection();
        selected = true;
    }
    if (!Load(index))
        return false;
    if (!selected)
        ApplyStartSelection();  // a start scene of its own, without the shared template
    return true;
}

struct Application::PlayState {
    explicit PlayState(Platform::World& world) : desktop(world) {}
    Platform::DesktopBackend desktop;
    std::ofstream frameTimes;
    std::ofstream inputLog;
    bool failed = false;
};

int Application::Main(Options options) {
    auto app = std::make_unique<Application>(std::move(options));
    int status = app->Run();
    if (app->_play)
        app.release()->_ownsItself = true;  // still playing (the browser): EndPlay deletes it
    return status;
}

int Application::Play(int index) {
    _play = std::make_unique<PlayState>(*_world);
    Platform::DesktopBackend& desktop = _play->desktop;
    // A run that does not start takes its window down at once.
    auto stop = [this](int status) {
        _play.reset();
        return status;
    };
    desktop.SetAdverts(_adverts.get());
    Platform::DesktopOptions window;
    window.headless = _options.headless;
    window.width = _options.width.value_or(window.width);
    window.height = _options.height.value_or(window.height);
    window.assetRoots = _assets->Roots();
    // A window's pictures are kept between runs in the user's cache folder (a headless run, as
    // the tests make them, leaves the user's folders alone). In the browser that folder is in the
    // page's memory, and the page keeps the first frame's rasters between visits.
    if (!_options.headless)
        window.rasterCache = Platform::RasterFileCache::UserFolder();
    // A headless run stands for a screen of this density (a window takes its display's).
    if (_options.dpi && _options.headless)
        _world->GetScreen().dpi = *_options.dpi;
    // The start scene is loaded while the window opens (on a thread of its own there).
    bool loaded = false;
    window.startLoad = [this, index, &loaded] { loaded = LoadStart(index); };
    if (!desktop.Init(window)) {
        if (!desktop.NoDisplay().empty()) {
            Report("no display to open a window on (" + desktop.NoDisplay() +
                   "): run with --headless, or under xvfb-run");
            return stop(kNoDisplay);
        }
        Report("no window could be opened (use --headless to run without one)");
        return stop(kSceneError);
    }
    if (!_options.seed && !_options.headless)
        Platform::Log::Info("random seed " + std::to_string(_seed) + " (repeat with --seed)");
    if (!loaded)
        return stop(kSceneError);

    // The hooks reach the run's state through the application: in the browser they are called
    // after Play has returned.
    if (_script)
        _script->SetScreenshotHandler([this](const std::string& file) {
            if (_play->desktop.Screenshot(file))
                return true;
            _failedOutputs.push_back("the screenshot " + file);
            return false;
        });
    Platform::DesktopRunOptions run;
    run.seconds = _options.RunSeconds();
    // A script's waits are game time: in a window it plays frame for frame as it does headless.
    run.fixedFrames = _script.has_value();
    run.beforeFrame = [this](Platform::World& world, double dt) {
        if (_frameHook && !_frameHook(world, dt))
            return false;
        if (!_script)
            return true;
        // The frame after the script's last command has been played: the run is over.
        if (_script->Finished())
            return false;
        _script->Update(world, dt);
        if (!_script->Failure().empty()) {
            Report(_script->Failure());
            _play->failed = true;
            return false;
        }
        return !_script->QuitRequested();
    };
    // The input the game is given, by the frame that takes it: "<frame> down|move|up X Y"
    // (pixels, y up) or "<frame> key NAME". A test replays a script's log as real touches.
    if (!_options.inputLog.empty()) {
        _play->inputLog.open(_options.inputLog);
        if (!_play->inputLog) {
            Report("cannot write the input log " + _options.inputLog);
            return stop(CommandLine::kUsageError);
        }
        _world->GetInput().SetRecorder([this](const Platform::InputEvent& e) {
            static const char* const kNames[] = {"down", "move", "up", "key", "pause", "resume"};
            char line[96];
            const auto frame = static_cast<unsigned long long>(_world->Frame() + 1);
            const char* name = kNames[static_cast<int>(e.kind)];
            if (e.kind == Platform::InputEventKind::Key)
                _play->inputLog << frame << " key " << e.key << '\n';
            else if (e.kind == Platform::InputEventKind::Pause ||
                     e.kind == Platform::InputEventKind::Resume)
                _play->inputLog << frame << ' ' << name << '\n';
            else {
                std::snprintf(line, sizeof line, "%llu %s %.2f %.2f\n", frame, name, e.position.x,
                              e.position.y);
                _play->inputLog << line;
            }
            _play->inputLog.flush();
        });
    }
    // Each frame's wall time, kept apart from the trace so that the trace stays the same from
    // run to run: one line a frame, "<frame> <milliseconds>", and after the time of a slow frame
    // of a window what it spent it on (DesktopBackend::FrameNote).
    if (!_options.frameTimes.empty()) {
        _play->frameTimes.open(_options.frameTimes);
        if (!_play->frameTimes) {
            Report("cannot write the frame-time file " + _options.frameTimes);
            return stop(CommandLine::kUsageError);
        }
        run.afterFrame = [this, frame = uint64_t{0}](double seconds) mutable {
            char line[48];
            std::snprintf(line, sizeof line, "%llu %.3f", static_cast<unsigned long long>(frame++),
                          seconds * 1000);
            // A slow frame says why after its time.
            const std::string note = _play->desktop.FrameNote(seconds);
            // Flushed, so that a reader (the start-up benchmark) sees each frame as it ends.
            if (!_play->frameTimes)
                return;  // already failed: said once at the end
            _play->frameTimes << line << (note.empty() ? "" : " ") << note << '\n' << std::flush;
            if (!_play->frameTimes)
                _failedOutputs.push_back("the frame-time file " + _options.frameTimes +
                                         " (written only in part)");
        };
    }
    Platform::PlayFrames(std::make_unique<Platform::DesktopRun>(*_world, desktop, std::move(run)),
                         [this] { EndPlay(); });
    // The desktop has played the run; the browser plays it from here, and it ends the program.
    return _status;
}

void Application::EndPlay() {
    _world->GetInput().SetRecorder({});
    _play->desktop.Close();
    _status = _play->failed ? CommandLine::kUsageError : 0;
    _play.reset();
    _status = OutputStatus(_status);
#if defined(__EMSCRIPTEN__)
    // main returned long ago: the program ends here, with the status main would have returned
    // on the desktop (the page is told it).
    if (_ownsItself) {
        const int status = _status;
        delete this;
        emscripten_force_exit(status);
    }
#endif
}

}  // namespace App
