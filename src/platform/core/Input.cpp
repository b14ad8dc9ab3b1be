/*
 * Turns queued raw events into one steady input state per frame, and converts between screen
 * pixels and canvas units. Sample drains the queue, lets the capture take events, then replays the
 * rest into the pointer, key and pause state that the getters read. Presses, releases and keys
 * last until the next Sample, while the held and paused flags carry over.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace Platform {

float Input::GetAxis(std::string_view axis) const {
    if (axis == "Mouse X")
        return (_position.x - _lastPosition.x) * 0.1f;
    if (axis == "Mouse Y")
        return (_position.y - _lastPosition.y) * 0.1f;
    return 0;
}

bool Input::KeyDownThisFrame(std::string_view key) const {
    return std::find(_keys.begin(), _keys.end(), key) != _keys.end();
}

std::vector<InputEvent> Input::Sample() {
    std::vector<InputEvent> events;
    // The swap empties the queue first, so an event queued from inside the capture callback waits
    // for the next Sample.
    events.swap(_queue);
    if (_capture)
        std::erase_if(events, [&](const InputEvent& e) {
            bool pointer = e.kind == InputEventKind::PointerDown ||
                           e.kind == InputEventKind::PointerMove ||
                           e.kind == InputEventKind::PointerUp;
            if (!pointer && e.kind != InputEventKind::Key)
                return false;
            bool taken = _capture(e);
            if (taken && e.kind == InputEventKind::PointerUp && _held)
                return false;  // the game's own press ends
            return taken;
        });
    // Movement counts from where the previous Sample left the pointer, so moves within one frame
    // add up: x going 10, 14, 20 gives an axis of 1.0.
    _lastPosition = _position;
    _pressed = _released = false;
    _keys.clear();
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEventKind::PointerDown:
                _position = e.position;
                if (!_held)
                    _lastPosition = _position;  // a new touch does not jump the axes
                _held = true;
                _pressed = true;
                break;
            case InputEventKind::PointerMove:
                _position = e.position;
                break;
            case InputEventKind::PointerUp:
                _position = e.position;
                _held = false;
                _released = true;
                break;
            case InputEventKind::Key:
                _keys.push_back(e.key);
                break;
            case InputEventKind::Pause:
                _paused = true;
                break;
            case InputEventKind::Resume:
                _paused = false;
                break;
        }
    }
    return events;
}

Vec3 Camera::ScreenToWorld(Vec3 s) const {
    // On a 1280 x 720 screen k is 1400 / 720, about 1.94, and pixel (640, 360) maps to world (0,
    // 0).
    float k = UnitsPerPixel();
    return {(s.x - _screen->width * 0.5f) * k, (s.y - _screen->height * 0.5f) * k, s.z};
}

Vec3 Camera::WorldToScreen(Vec3 w) const {
    float k = UnitsPerPixel();
    return {w.x / k + _screen->width * 0.5f, w.y / k + _screen->height * 0.5f, w.z};
}

Vec2 Camera::WorldSize() const {
    return {
        kCanvasHeight * static_cast<float>(_screen->width) / static_cast<float>(_screen->height),
        kCanvasHeight};
}

}  // namespace Platform
