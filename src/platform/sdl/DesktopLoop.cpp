#include "platform/sdl/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/World.h"
#include "platform/sdl/DesktopBackend.h"

namespace Platform {

uint64_t RunDesktop(World& world, DesktopBackend& backend, const DesktopRunOptions& options) {
    uint64_t frames = 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    if (backend.Headless()) {
        // Whole frames, counted rather than summed, so that S seconds are S * 60 frames.
        const double dt = DesktopRunOptions::kHeadlessFrame;
        const uint64_t total = options.seconds
                                   ? static_cast<uint64_t>(std::ceil(*options.seconds / dt - 1e-6))
                                   : std::numeric_limits<uint64_t>::max();
        Uint64 began = SDL_GetPerformanceCounter();
        for (; frames < total && backend.PollInput(); ++frames) {
            if (options.beforeFrame && !options.beforeFrame(world, dt))
                break;
            world.Step(dt);
            backend.Update(dt);
            if (options.afterFrame) {
                Uint64 now = SDL_GetPerformanceCounter();
                options.afterFrame(static_cast<double>(now - began) / frequency);
                began = now;
            }
        }
        return frames;
    }
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = DesktopRunOptions::kHeadlessFrame;
    const double start = world.Time();
    while (backend.PollInput()) {
        if (options.seconds && world.Time() - start >= *options.seconds - kTimeEpsilon)
            break;
        if (options.beforeFrame && !options.beforeFrame(world, dt))
            break;
        world.Step(dt);
        backend.Update(dt);
        backend.Present();
        ++frames;
        Uint64 now = SDL_GetPerformanceCounter();
        double took = static_cast<double>(now - last) / frequency;
        if (options.afterFrame)
            options.afterFrame(took);
        // Without vsync (a software renderer) keep to about 60 frames a second.
        if (took < DesktopRunOptions::kHeadlessFrame) {
            SDL_Delay(static_cast<Uint32>((DesktopRunOptions::kHeadlessFrame - took) * 1000));
            now = SDL_GetPerformanceCounter();
            took = static_cast<double>(now - last) / frequency;
        }
        last = now;
        dt = options.fixedFrames ? DesktopRunOptions::kHeadlessFrame
                                 : std::clamp(took, 0.001, DesktopRunOptions::kLongestFrame);
    }
    return frames;
}

int RunDesktop(World& world, const DesktopOptions& desktop, const DesktopRunOptions& options) {
    DesktopBackend backend(world);
    if (!backend.Init(desktop))
        return 1;
    RunDesktop(world, backend, options);
    backend.Close();
    return 0;
}

}  // namespace Platform
