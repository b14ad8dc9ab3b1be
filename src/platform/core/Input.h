#pragma once
// The input model, the screen and the camera.
//
// Backends (or the script player) queue raw events at any time; the world samples them in the
// input step of the next frame, so game code sees one consistent state for the whole frame.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

enum class InputEventKind { PointerDown, PointerMove, PointerUp, Key, Pause, Resume };

struct InputEvent {
    InputEventKind kind;
    Vec2 position{};  // screen pixels, origin bottom-left, y up
    std::string key;  // for Key: the key's name ("n", "escape", "f11")
};

class Input {
public:
    // --- backend side: queue events (pixels, bottom-left origin) ---
    void QueuePointerDown(Vec2 screen) { Queue({InputEventKind::PointerDown, screen, {}}); }
    void QueuePointerMove(Vec2 screen) { Queue({InputEventKind::PointerMove, screen, {}}); }
    void QueuePointerUp(Vec2 screen) { Queue({InputEventKind::PointerUp, screen, {}}); }
    void QueueKey(std::string name) { Queue({InputEventKind::Key, {}, std::move(name)}); }
    void QueuePause() { Queue({InputEventKind::Pause, {}, {}}); }
    void QueueResume() { Queue({InputEventKind::Resume, {}, {}}); }
    // Told of each event as it is queued, before any overlay takes it (a run's input log); empty:
    // none.
    void SetRecorder(std::function<void(const InputEvent&)> recorder) {
        _recorder = std::move(recorder);
    }

    // --- game side: the state of this frame ---
    Vec2 PointerPosition() const { return _position; }
    bool PointerHeld() const { return _held; }
    bool PointerPressedThisFrame() const { return _pressed; }
    bool PointerReleasedThisFrame() const { return _released; }
    // "Mouse X" / "Mouse Y": the pointer's movement this frame in pixels times 0.1.
    float GetAxis(std::string_view axis) const;
    bool KeyDownThisFrame(std::string_view key) const;
    bool Paused() const { return _paused; }
    // A resume is queued for the next frame (a headless run steps again to deliver it).
    bool ResumeQueued() const {
        for (const InputEvent& e : _queue)
            if (e.kind == InputEventKind::Resume)
                return true;
        return false;
    }

    // An overlay that takes every pointer and key event while it shows (an advert): the events
    // for which `capture` returns true never reach the game. The release of a press the game
    // already had still reaches it. Empty: none.
    void SetCapture(std::function<bool(const InputEvent&)> capture) {
        _capture = std::move(capture);
    }

    // --- world side ---
    // Takes the queued events, updates the state and returns them in order.
    std::vector<InputEvent> Sample();

private:
    void Queue(InputEvent e) {
        _queue.push_back(std::move(e));
        if (_recorder)
            _recorder(_queue.back());
    }

    std::vector<InputEvent> _queue;
    std::function<bool(const InputEvent&)> _capture;
    std::function<void(const InputEvent&)> _recorder;
    Vec2 _position{};
    Vec2 _lastPosition{};
    bool _held = false, _pressed = false, _released = false, _paused = false;
    std::vector<std::string> _keys;
};

// Screen size in pixels and density.
struct Screen {
    // The largest window or screenshot, in pixels (4096 x 4096: a 5K screen fits): a surface
    // that size and the pictures drawn on it take a few hundred megabytes already.
    static constexpr long long kMostPixels = 4096LL * 4096;
    int width = 1280;
    int height = 720;
    float dpi = 96;
};

// The scene camera: the screen is 1400 canvas units high, the world origin at its centre; z
// passes through unchanged both ways.
class Camera {
public:
    static constexpr float kCanvasHeight = 1400;
    explicit Camera(const Screen* screen) : _screen(screen) {}
    Vec3 ScreenToWorld(Vec3 screen) const;
    Vec3 WorldToScreen(Vec3 world) const;
    // Canvas units per pixel.
    float UnitsPerPixel() const { return kCanvasHeight / static_cast<float>(_screen->height); }
    // The visible world width and height in canvas units.
    Vec2 WorldSize() const;

private:
    const Screen* _screen;
};

}  // namespace Platform
