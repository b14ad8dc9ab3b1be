#include "platform/sdl/DesktopRun.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/World.h"
#include "platform/sdl/DesktopBackend.h"

namespace Platform {

DesktopRun::DesktopRun(World& world, DesktopBackend& backend, DesktopRunOptions options)
    : _world(world), _backend(backend), _options(std::move(options)) {
    const double dt = DesktopRunOptions::kHeadlessFrame;
    // A part of a frame is rounded up, so 0.51 s (30.6 frames) plays 31; taking off 1e-6 first
    // keeps a rounding error from making 31 frames of an exact 0.5 s.
    _total = _options.seconds ? static_cast<uint64_t>(std::ceil(*_options.seconds / dt - 1e-6))
                              : std::numeric_limits<uint64_t>::max();
    _startTime = world.Time();
}

bool DesktopRun::Headless() const {
    return _backend.Headless();
}

bool DesktopRun::Frame() {
    if (_over)
        return false;
    const Uint64 start = SDL_GetPerformanceCounter();
    const auto frameStart = std::chrono::steady_clock::now();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double dt = DesktopRunOptions::kHeadlessFrame;
    const bool headless = _backend.Headless();
    if (headless) {
        _over = _frames >= _total || !_backend.PollInput();
    } else {
        _over = !_backend.PollInput() || (_options.seconds && _world.Time() - _startTime >=
                                                                  *_options.seconds - kTimeEpsilon);
        // The time since the last frame began, the wait for this one included.
        if (_frames > 0 && !_options.fixedFrames)
            dt = std::clamp(static_cast<double>(start - _lastStart) / frequency, 0.001,
                            DesktopRunOptions::kLongestFrame);
    }
    // While the app is away the world stands still, as a phone stops an app in the background:
    // its clock, routines, adverts, animation and (paused) sound wait. The step that delivers
    // the pause has run; no other runs until the resume, which comes at the usual frame's dt.
    const bool away = !_over && _world.GetInput().Paused();
    if (away && !headless && _backend.Held()) {
        _lastStart = start;
        _frameSeconds = 0;
        return true;
    }
    if (!_over && _options.beforeFrame)
        _over = !_options.beforeFrame(_world, dt);
    if (_over)
        return false;
    // Headless, the pause and the resume come from the script, which plays on meanwhile (its
    // waits count these frames): the world waits for the frame that brings the resume.
    if (away && headless && !_world.GetInput().ResumeQueued()) {
        _frameSeconds = 0;
        return true;
    }
    _world.Step(dt);
    _backend.Update(dt);
    if (!headless) {
        _backend.Present();
        // Without workers (the browser) pictures are made in what is left of the frame's time.
        _backend.Idle(frameStart +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(DesktopRunOptions::kBusySeconds)));
    }
    ++_frames;
    _frameSeconds = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    _lastStart = start;
    if (_options.afterFrame)
        _options.afterFrame(_frameSeconds);
    return true;
}

}  // namespace Platform
