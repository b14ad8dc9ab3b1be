#pragma once
// The main loop of the desktop program: poll the window, let the caller queue this frame's
// scripted input, step the world with the real frame time (a fixed 1/60 s when headless), draw,
// present; until the window closes, the caller says stop, or the game time is up.

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

class World;
class DesktopBackend;
struct DesktopOptions;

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
};

// Runs with an open backend; returns the number of frames stepped.
uint64_t RunDesktop(World& world, DesktopBackend& backend, const DesktopRunOptions& options);
// Opens a backend with `desktop`, runs and closes it: 0, or 1 when the backend could not open.
int RunDesktop(World& world, const DesktopOptions& desktop, const DesktopRunOptions& options);

}  // namespace Platform
