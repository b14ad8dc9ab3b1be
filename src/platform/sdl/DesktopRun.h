#pragma once
// One run of the main loop, a frame at a time: poll the window, let the caller queue this frame's
// scripted input, step the world (by the real frame time in a window, by 1/60 s headless or with
// fixedFrames), draw, present. The desktop's loop (DesktopLoop.h) calls Frame until the run is
// over; the browser calls it once each time it is about to repaint the page.

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

class World;
class DesktopBackend;

struct DesktopRunOptions {
    // Game time to run; none: until the window is closed or beforeFrame says stop.
    std::optional<double> seconds;
    // Called before each frame with the coming frame's length; returning false stops the run.
    std::function<bool(World&, double dt)> beforeFrame;
    // Called after each frame with the wall time it took, in seconds: from polling the input to
    // presenting (or, headless, to the end of the update), without the wait for the next frame.
    std::function<void(double seconds)> afterFrame;
    // A window run steps the game by the wall clock; with fixedFrames by 1/60 s a frame whatever
    // the clock says, as a headless run does (a scripted run then plays exactly as headless).
    bool fixedFrames = false;
    static constexpr double kHeadlessFrame = 1.0 / 60.0;
    // Longest real frame time given to a step (after a stall, the game does not jump ahead).
    static constexpr double kLongestFrame = 0.1;
    // Seconds from a frame's start within which its idle work ends (pictures made after it was
    // shown, without workers), leaving the rest of a 60 Hz frame to the browser.
    static constexpr double kBusySeconds = 0.010;
};

class DesktopRun {
public:
    // The world and the backend (open) must outlive the run; so must whatever the hooks use.
    DesktopRun(World& world, DesktopBackend& backend, DesktopRunOptions options);

    // Polls the input and plays one frame. False, with nothing stepped, once the run is over: the
    // window was closed, beforeFrame said stop or the game time is up; it stays over. While the
    // app is away (the window hidden; headless, from a queued pause to its resume) the world is
    // not stepped: the game time stands and so does the run's count of it.
    bool Frame();
    // The frames stepped so far.
    uint64_t Frames() const { return _frames; }
    // The wall time the last stepped frame took, seconds (as afterFrame is told).
    double FrameSeconds() const { return _frameSeconds; }
    bool Headless() const;

private:
    World& _world;
    DesktopBackend& _backend;
    DesktopRunOptions _options;
    // Headless: whole frames to step, counted rather than summed, so that S seconds are S * 60.
    uint64_t _total = 0;
    double _startTime = 0;  // the world's time when the run began
    uint64_t _frames = 0;
    // The performance counter at the start of the last frame (0 before the first).
    uint64_t _lastStart = 0;
    double _frameSeconds = 0;
    bool _over = false;
};

}  // namespace Platform
