#include "platform/sdl/DesktopLoop.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/sdl/DesktopBackend.h"

namespace Platform {
namespace {

void Loop(DesktopRun& run) {
    while (run.Frame()) {
        // Without vsync (a software renderer) keep to about 60 frames a second.
        const double took = run.FrameSeconds();
        if (!run.Headless() && took < DesktopRunOptions::kHeadlessFrame)
            SDL_Delay(static_cast<Uint32>((DesktopRunOptions::kHeadlessFrame - took) * 1000));
    }
}

}  // namespace

uint64_t RunDesktop(World& world, DesktopBackend& backend, const DesktopRunOptions& options) {
    DesktopRun run(world, backend, options);
    Loop(run);
    return run.Frames();
}

int RunDesktop(World& world, const DesktopOptions& desktop, const DesktopRunOptions& options) {
    DesktopBackend backend(world);
    if (!backend.Init(desktop))
        return 1;
    RunDesktop(world, backend, options);
    backend.Close();
    return 0;
}

#if defined(__EMSCRIPTEN__)

void PlayFrames(std::unique_ptr<DesktopRun> run, std::function<void()> ended) {
    struct Playing {
        std::unique_ptr<DesktopRun> run;
        std::function<void()> ended;
    };
    // Each call is one frame; waiting for the next is the browser's (0 frames a second: its
    // animation frames). Returns at once (no simulated endless loop): the caller's stack goes.
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* playing = static_cast<Playing*>(arg);
            if (playing->run->Frame())
                return;
            emscripten_cancel_main_loop();
            std::function<void()> ended = std::move(playing->ended);
            delete playing;
            ended();
        },
        new Playing{std::move(run), std::move(ended)}, 0, 0);
}

#else

void PlayFrames(std::unique_ptr<DesktopRun> run, std::function<void()> ended) {
    Loop(*run);
    run.reset();
    ended();
}

#endif

}  // namespace Platform
