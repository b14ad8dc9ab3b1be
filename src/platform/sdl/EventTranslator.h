#pragma once
// Turns SDL's events into the input model's events: the mouse and touch as one pointer in pixels
// with the origin at the bottom-left (touch is the primary pointer; the mouse events SDL makes up
// from touches are ignored), keys by name ("n", "escape", "f11"), and the window being minimised
// and restored (or the app sent to the background) as pause and resume.

#include <cstdint>
#include <functional>

#include "platform/core/Input.h"

union SDL_Event;

namespace Platform {

class EventTranslator {
public:
    // What the event asks of the backend itself.
    enum class Action { None, Quit, ToggleFullscreen, Resized };

    explicit EventTranslator(Input& input) : _input(&input) {}

    // The window's size in SDL's window coordinates and in drawable pixels (they differ on
    // dense screens, where SDL reports the mouse in window coordinates).
    void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // Sees pointer events before the game does (an overlay); returning true keeps them from it.
    void SetPointerFilter(std::function<bool(InputEventKind, Vec2)> filter) {
        _filter = std::move(filter);
    }

    Action Translate(const SDL_Event& event);

    // Queues the pause (true) or the resume of the app, once for each change; Paused() is the
    // last one asked for.
    void Pause(bool paused);
    bool Paused() const { return _paused; }

    // The key's name as the game knows it: SDL's name in lower case, the back button as "escape".
    static std::string KeyName(int keycode, int scancode);

private:
    void Pointer(InputEventKind kind, Vec2 pixels);
    Vec2 FromWindow(float x, float y) const;

    Input* _input;
    std::function<bool(InputEventKind, Vec2)> _filter;
    float _windowWidth = 1, _windowHeight = 1;
    float _pixelWidth = 1, _pixelHeight = 1;
    bool _mouseHeld = false;
    bool _fingerHeld = false;
    int64_t _finger = 0;  // the touch that is the pointer while one is held
    bool _paused = false;
};

}  // namespace Platform
