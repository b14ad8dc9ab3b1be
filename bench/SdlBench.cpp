// The desktop backend beside plain SDL2 programs of our own, in one run:
//   FirstFrame: process start to the first frame on screen at 1920 x 1080 (the backend with the
//               demo scene vs a program that opens a window and draws one frame), and the peak
//               memory (getrusage maxrss) of each;
//   Draw300:    one frame of 300 pictures through the scene walk vs the same 300 textures drawn
//               directly.
// Both sides use the renderer SDL picks for a window; run under `xvfb-run -a` without a display.
// Without one, Draw300 uses the software renderer on an offscreen surface and FirstFrame is
// skipped.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

// Starts the program and times it until it reports its first frame on stdout.
ChildRun RunChild(const char* program) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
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
        if (!seen && out.find("first-frame") != std::string::npos &&
            out.find('\n') != std::string::npos) {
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

// Both programs in turns (the first of each pair alternating), so that a busy machine slows
// both alike; the figures are medians.
void FirstFrame(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    std::vector<double> plain, backend;
    long plainPeak = 0, backendPeak = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        ChildRun a, b;
        if (plainFirst) {
            a = RunChild(SDL_BENCH_PLAIN);
            b = RunChild(SDL_BENCH_CLINIC);
        } else {
            b = RunChild(SDL_BENCH_CLINIC);
            a = RunChild(SDL_BENCH_PLAIN);
        }
        plainFirst = !plainFirst;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a program failed");
            return;
        }
        plain.push_back(a.seconds);
        backend.push_back(b.seconds);
        plainPeak = std::max(plainPeak, a.peakKiB);
        backendPeak = std::max(backendPeak, b.peakKiB);
        state.SetIterationTime(b.seconds);
    }
    state.counters["plain_ms"] = Median(plain) * 1e3;
    state.counters["backend_ms"] = Median(backend) * 1e3;
    state.counters["time_ratio"] = Median(backend) / Median(plain);
    state.counters["plain_peak_MiB"] = static_cast<double>(plainPeak) / 1024.0;
    state.counters["backend_peak_MiB"] = static_cast<double>(backendPeak) / 1024.0;
    state.counters["memory_ratio"] =
        static_cast<double>(backendPeak) / static_cast<double>(plainPeak);
}
BENCHMARK(FirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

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
