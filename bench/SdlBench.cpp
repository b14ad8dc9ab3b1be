// The desktop program beside a plain SDL2 program of our own, in one run:
//   FirstFrame/<scene>/<fresh|cold|warm>: process start to the first frame on screen of the
//               real program (build/<preset>/clinic, its frame-time line on stdout) at 1920 x
//               1080, started at a scene (the first of the index, and the Quenby stage), against
//               a program that opens a window and draws one frame; and the peak memory
//               (getrusage maxrss) of each. Fresh runs start with an empty per-user cache folder
//               (a first start on the machine: the graphics driver compiles its shaders too),
//               cold ones without the program's raster cache in it (the driver's own cache is
//               kept), warm ones with the folder an earlier run filled. SDL_BENCH_SCENES
//               (comma-separated scene paths, "first" for the first of the index) chooses other
//               scenes.
//   SceneChange: the real program plays a script in a window with --frame-times (by default the
//               whole-app playthrough, tests/content/WholeApp.txt, with the adverts filling;
//               SDL_BENCH_SCRIPT and SDL_BENCH_SCRIPT_SCENE choose another script and start
//               scene); the slowest frame within two frames of a scene change, against the median
//               frame. The script's screenshots are left out: each draws the whole scene a
//               second time offscreen, which is the script's cost, not the game's.
//   Draw300:    one frame of 300 pictures through the scene walk vs the same 300 textures drawn
//               directly.
// Both sides use the renderer SDL picks for a window, and the dummy sound driver; run under
// `xvfb-run -a` without a display. Without one, Draw300 uses the software renderer on an
// offscreen surface and the program runs are skipped.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SceneRenderer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080;

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// The environment with these variables set (or replaced).
std::vector<std::string> Environment(const std::map<std::string, std::string>& set) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!set.count(name))
            out.push_back(entry);
    }
    for (const auto& [name, value] : set)
        out.push_back(name + "=" + value);
    return out;
}

// Starts a program and times it until the first whole line on its stdout (the plain program's
// "first-frame", the real program's first frame-time line), then lets it finish.
ChildRun RunChild(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {},
                  const std::string& folder = "") {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())  // where a script's screenshots go
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = Environment(env);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return run;
    }
    std::string out;
    char buffer[256];
    bool seen = false;
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(n));
        if (!seen && out.find('\n') != std::string::npos) {
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seen = true;
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A fresh folder under the system's temporary folder.
fs::path ScratchFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() /
                   ("clinic-bench-" + name + "-" + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

const std::map<std::string, std::string> kQuiet = {{"SDL_AUDIODRIVER", "dummy"}};

// The real program's run of one frame at a scene ("" for the first of the index), with this
// cache folder and a preference file of its own.
ChildRun RunProgram(const std::string& scene, const fs::path& cache, const fs::path& prefs) {
    std::vector<std::string> args = {SDL_BENCH_PROGRAM,
                                     "--seed",
                                     "7",
                                     "--seconds",
                                     "0.01",
                                     "--size",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "--prefs",
                                     prefs.string(),
                                     "--frame-times",
                                     "/dev/stdout"};
    if (!scene.empty()) {
        args.push_back("--scene");
        args.push_back(scene);
    }
    auto env = kQuiet;
    env["XDG_CACHE_HOME"] = cache.string();
    return RunChild(args, env);
}

// Both programs in turns (the first of each pair alternating), so that a busy machine slows
// both alike; the figures are medians of 20 (a shared machine moves a start by a tenth from run to
// run).
enum class Start { Fresh, Cold, Warm };

void FirstFrame(benchmark::State& state, const std::string& scene, Start start) {
    if (!HaveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    fs::path dir = ScratchFolder("start");
    fs::path warmCache = dir / "warm-cache", prefs = dir / "prefs.txt";
    const bool fresh = start == Start::Fresh;
    if (!fresh)
        RunProgram(scene, warmCache, prefs);  // fills the cache
    std::vector<double> plain, program;
    long plainPeak = 0, programPeak = 0;
    bool plainFirst = true;
    int run = 0;
    for (auto _ : state) {
        fs::path cache = fresh ? dir / ("fresh-" + std::to_string(run++)) : warmCache;
        if (start == Start::Cold)
            fs::remove_all(cache / "clinic");  // the program's own folder in the cache
        auto plainRun = [&] {
            return RunChild({SDL_BENCH_PLAIN, std::to_string(kWidth), std::to_string(kHeight)},
                            kQuiet);
        };
        ChildRun a, b;
        if (plainFirst) {
            a = plainRun();
            b = RunProgram(scene, cache, prefs);
        } else {
            b = RunProgram(scene, cache, prefs);
            a = plainRun();
        }
        plainFirst = !plainFirst;
        if (fresh)
            fs::remove_all(cache);
        if (!a.ok || !b.ok) {
            state.SkipWithError(a.ok ? "the program failed" : "the plain program failed");
            fs::remove_all(dir);
            return;
        }
        plain.push_back(a.seconds);
        program.push_back(b.seconds);
        plainPeak = std::max(plainPeak, a.peakKiB);
        programPeak = std::max(programPeak, b.peakKiB);
        state.SetIterationTime(b.seconds);
    }
    fs::remove_all(dir);
    state.counters["plain_ms"] = Median(plain) * 1e3;
    state.counters["program_ms"] = Median(program) * 1e3;
    state.counters["time_ratio"] = Median(program) / Median(plain);
    state.counters["plain_peak_MiB"] = static_cast<double>(plainPeak) / 1024.0;
    state.counters["program_peak_MiB"] = static_cast<double>(programPeak) / 1024.0;
    state.counters["memory_ratio"] =
        static_cast<double>(programPeak) / static_cast<double>(plainPeak);
}

std::vector<std::string> BenchScenes() {
    const char* chosen = std::getenv("SDL_BENCH_SCENES");
    std::string list = chosen && *chosen ? chosen : "first,Scenes/Quenby/MainStage";
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string scene; std::getline(in, scene, ',');)
        out.push_back(scene == "first" ? "" : scene);
    return out;
}

const bool kFirstFrameRegistered = [] {
    const std::pair<Start, const char*> starts[] = {
        {Start::Fresh, "fresh"}, {Start::Cold, "cold"}, {Start::Warm, "warm"}};
    for (const std::string& scene : BenchScenes())
        for (const auto& [start, name] : starts)
            benchmark::RegisterBenchmark(
                ("FirstFrame/" + (scene.empty() ? std::string("first") : scene) + "/" + name)
                    .c_str(),
                [scene, start = start](benchmark::State& state) {
                    FirstFrame(state, scene, start);
                })
                ->UseManualTime()
                ->Iterations(20)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

// The frames of a windowed run of a script: the slowest within two frames of a scene change
// (the trace's "scene" events) against the median of all.
void SceneChange(benchmark::State& state, bool warm) {
    if (!HaveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    const char* chosenScript = std::getenv("SDL_BENCH_SCRIPT");
    const char* chosenScene = std::getenv("SDL_BENCH_SCRIPT_SCENE");
    std::string scene = chosenScene ? chosenScene : "";
    fs::path dir = ScratchFolder("scenes");
    std::string script = (dir / "script.txt").string();
    {
        std::ifstream in(chosenScript && *chosenScript ? chosenScript : SDL_BENCH_SCRIPT);
        std::ofstream out(script);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("screenshot", 0) != 0)
                out << line << '\n';
    }
    for (auto _ : state) {
        fs::remove_all(dir / "cache");
        std::vector<std::string> args = {SDL_BENCH_PROGRAM,
                                         "--seed",
                                         "3",
                                         "--size",
                                         "1280x720",
                                         "--prefs",
                                         (dir / "prefs.txt").string(),
                                         "--script",
                                         script,
                                         "--trace",
                                         (dir / "trace.jsonl").string(),
                                         "--frame-times",
                                         (dir / "times.txt").string(),
                                         "--ads",
                                         "fill"};
        if (!scene.empty()) {
            args.push_back("--scene");
            args.push_back(scene);
        }
        auto env = kQuiet;
        env["XDG_CACHE_HOME"] = (dir / "cache").string();
        // Each run starts from no preferences, so that the script plays the same both times.
        if (warm) {
            fs::remove(dir / "prefs.txt");
            RunChild(args, env, dir.string());  // fills the raster cache
        }
        fs::remove(dir / "prefs.txt");
        RunChild(args, env, dir.string());  // its stdout is empty: it ends with the script
        std::vector<double> times;
        std::ifstream timesIn(dir / "times.txt");
        // "<frame> <ms>", a slow frame's with what it went on after.
        for (std::string line; std::getline(timesIn, line);) {
            uint64_t frame = 0;
            double ms = 0;
            if (std::istringstream(line) >> frame >> ms)
                times.push_back(ms);
        }
        std::vector<uint64_t> changes;
        std::vector<std::string> paths;
        std::ifstream traceIn(dir / "trace.jsonl");
        for (std::string line; std::getline(traceIn, line);) {
            if (line.find("\"ev\":\"scene\"") == std::string::npos)
                continue;
            size_t at = line.find("\"frame\":");
            size_t path = line.find("\"path\":\"");
            if (at == std::string::npos)
                continue;
            changes.push_back(std::strtoull(line.c_str() + at + 8, nullptr, 10));
            paths.push_back(path == std::string::npos
                                ? ""
                                : line.substr(path + 8, line.find('"', path + 8) - path - 8));
        }
        if (times.size() < 10 || changes.size() < 2) {
            state.SkipWithError("the run made too few frames or scene changes");
            break;
        }
        double slowest = 0, worstOfScene = 0;
        double median = Median(times);
        // Each change on stderr: the scene arrived at, its slowest frame, against the run's median
        // and against the median of the scene's own steady frames (from half a second after its
        // arrival to the next change).
        for (size_t i = 1; i < changes.size(); ++i) {  // the start scene's load is not a change
            double change = 0;
            for (uint64_t f = changes[i] > 2 ? changes[i] - 2 : 0; f <= changes[i] + 2; ++f)
                if (f < times.size())
                    change = std::max(change, times[f]);
            size_t from = std::min<size_t>(changes[i] + 30, times.size());
            size_t to = i + 1 < changes.size() ? std::min<size_t>(changes[i + 1], times.size())
                                               : times.size();
            std::vector<double> steady(
                times.begin() + static_cast<std::ptrdiff_t>(from),
                times.begin() + static_cast<std::ptrdiff_t>(std::max(from, to)));
            double own = steady.empty() ? median : Median(steady);
            std::fprintf(stderr,
                         "  %-28s frame %6llu  %6.1f ms  %4.1f x median  %4.1f x its own "
                         "steady %.1f ms\n",
                         paths[i].c_str(), static_cast<unsigned long long>(changes[i]), change,
                         change / median, change / own, own);
            slowest = std::max(slowest, change);
            worstOfScene = std::max(worstOfScene, change / own);
        }
        state.SetIterationTime(slowest / 1e3);
        state.counters["frames"] = static_cast<double>(times.size());
        state.counters["scene_changes"] = static_cast<double>(changes.size() - 1);
        state.counters["median_ms"] = median;
        state.counters["slowest_change_ms"] = slowest;
        state.counters["change_ratio"] = slowest / median;
        state.counters["change_ratio_own"] = worstOfScene;
    }
    fs::remove_all(dir);
}
BENCHMARK_CAPTURE(SceneChange, cold, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneChange, warm, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A window with the renderer SDL picks, or an offscreen software renderer.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Target() {
        if (HaveDisplay() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kWidth, kHeight, 0);
            if (window)
                renderer = SDL_CreateRenderer(window, -1, 0);
        } else {
            surface =
                SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
    }
    ~Target() {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (surface)
            SDL_FreeSurface(surface);
        if (window)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Ends the frame the same way on both sides.
    void Finish() const {
        if (window)
            SDL_RenderPresent(renderer);
        else
            SDL_RenderFlush(renderer);
    }
    std::string Name() const {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        return std::string(info.name ? info.name : "?") + (window ? " window" : " offscreen");
    }
};

// 300 pictures of the game, 88 pixels square, in a grid over the screen.
constexpr int kPictures = 300, kColumns = 20, kSide = 88;

std::vector<std::shared_ptr<const Platform::Picture>> GamePictures() {
    Platform::AssetStore store(Platform::AssetStore::DefaultRoots());
    std::vector<std::shared_ptr<const Platform::Picture>> out;
    std::string error;
    for (const std::string& path : store.List("pictures/quenby", {".svg"}))
        if (auto p = store.GetPicture(path, error))
            out.push_back(p);
    return out;
}

SDL_FRect Cell(int i) {
    float x = static_cast<float>(i % kColumns) * (kWidth / static_cast<float>(kColumns));
    float y =
        static_cast<float>(i / kColumns) * (kHeight / static_cast<float>(kPictures / kColumns));
    return {x + 4, y, kSide, kSide};
}

// One frame each way in turns on the same renderer; the figures are medians.
void Draw300(benchmark::State& state) {
    Target target;
    auto pictures = GamePictures();
    if (!target.renderer || pictures.empty()) {
        state.SkipWithError("no renderer or no pictures");
        return;
    }
    // Through the engine: 300 images in a scene, drawn by the scene walk.
    Platform::World world;
    world.GetScreen() = {kWidth, kHeight, 96};
    Platform::Scene& scene = world.NewEmptyScene();
    const float k = world.GetCamera().UnitsPerPixel();
    for (int i = 0; i < kPictures; ++i) {
        SDL_FRect cell = Cell(i);
        Platform::SceneObject& o = scene.CreateObject("Picture" + std::to_string(i));
        o.SetLocalPosition({(cell.x + cell.w / 2 - kWidth / 2.0f) * k,
                            (kHeight / 2.0f - cell.y - cell.h / 2) * k, 0});
        auto& image = o.AddComponent<Platform::Image>();
        image.picture = pictures[static_cast<size_t>(i) % pictures.size()];
        image.size = {kSide * k, kSide * k};
    }
    world.Step(1.0 / 60);
    Platform::SceneRenderer walk(target.renderer, "");
    walk.Draw(world);  // rasterises every picture once
    target.Finish();

    // Directly: the same rasters (the picture's aspect, sharp for the drawn square), copied.
    std::map<std::string, SDL_Texture*> textures;
    std::vector<SDL_Texture*> drawn;
    for (int i = 0; i < kPictures; ++i) {
        const auto& picture = *pictures[static_cast<size_t>(i) % pictures.size()];
        SDL_Texture*& texture = textures[picture.file];
        if (!texture) {
            std::ifstream in(picture.file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            std::string svg = bytes.str();
            float aspect = picture.width / picture.height;
            int w = Platform::PictureCache::Quantise(std::max<float>(kSide, kSide * aspect));
            int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) / aspect)));
            SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
            SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
            SDL_RWclose(rw);
            texture = SDL_CreateTextureFromSurface(target.renderer, surface);
            SDL_FreeSurface(surface);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // as the engine's
        }
        drawn.push_back(texture);
    }
    auto direct = [&] {
        SDL_SetRenderDrawColor(target.renderer, 255, 244, 224, 255);
        SDL_RenderClear(target.renderer);
        for (int i = 0; i < kPictures; ++i) {
            SDL_FRect cell = Cell(i);
            SDL_RenderCopyF(target.renderer, drawn[static_cast<size_t>(i)], nullptr, &cell);
        }
        target.Finish();
    };
    auto engine = [&] {
        walk.Draw(world);
        target.Finish();
        walk.EndFrame();
    };
    auto timed = [](const auto& frame) {
        auto start = std::chrono::steady_clock::now();
        frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> walkTimes, directTimes;
    bool walkFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (walkFirst) {
            a = timed(engine);
            b = timed(direct);
        } else {
            b = timed(direct);
            a = timed(engine);
        }
        walkFirst = !walkFirst;
        walkTimes.push_back(a);
        directTimes.push_back(b);
        state.SetIterationTime(a);
    }
    state.SetLabel(target.Name());
    state.counters["walk_us"] = Median(walkTimes) * 1e6;
    state.counters["direct_us"] = Median(directTimes) * 1e6;
    state.counters["time_ratio"] = Median(walkTimes) / Median(directTimes);
    state.counters["rasterised"] = static_cast<double>(walk.Pictures().RasterCount());
    for (auto& [file, texture] : textures)
        SDL_DestroyTexture(texture);
}
BENCHMARK(Draw300)->UseManualTime()->MinTime(2)->Unit(benchmark::kMicrosecond);

}  // namespace
