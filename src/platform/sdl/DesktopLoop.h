#pragma once
// The main loop of the program: plays a DesktopRun (DesktopRun.h) to its end. On the desktop a
// loop steps the frames one after another, keeping a window to about 60 frames a second; in the
// browser the page steps one frame each time it is about to repaint, the browser keeping the
// pace.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sdl/DesktopRun.h"

namespace Platform {

struct DesktopOptions;

// Runs with an open backend, until the run is over; returns the number of frames stepped.
uint64_t RunDesktop(World& world, DesktopBackend& backend, const DesktopRunOptions& options);
// Opens a backend with `desktop`, runs and closes it: 0, or 1 when the backend could not open.
int RunDesktop(World& world, const DesktopOptions& desktop, const DesktopRunOptions& options);

// Plays `run` to its end, frees it, then calls `ended`. On the desktop that is RunDesktop's loop,
// and `ended` has run when this returns. In the browser this returns before the first frame: the
// frames come from the page's event loop, after the caller (and main) have returned, so the run
// and whatever it and `ended` use must live on the heap; `ended` runs after the last frame.
void PlayFrames(std::unique_ptr<DesktopRun> run, std::function<void()> ended);

}  // namespace Platform
