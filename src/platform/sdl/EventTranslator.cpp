/*
 * Sorts SDL events into pointer, key and pause input for the queue, and hands back as an Action
 * what the backend must do itself. Mouse and touch share one pointer: whichever is pressed first
 * holds it until released, and the other is ignored meanwhile. Positions become bottom-left pixels
 * using the sizes from SetSizes, then pass the filter before they are queued. The held and paused
 * flags carry over between events, so events must be translated in the order they came.
 */
#include "platform/sdl/EventTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace Platform {

// Sizes are kept at 1 or more because FromWindow divides by the window's size.
void EventTranslator::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    _windowWidth = static_cast<float>(std::max(1, windowWidth));
    _windowHeight = static_cast<float>(std::max(1, windowHeight));
    _pixelWidth = static_cast<float>(std::max(1, pixelWidth));
    _pixelHeight = static_cast<float>(std::max(1, pixelHeight));
}

// Scales to pixels, then flips y. With a 1280x720 window of 2560x1440 pixels, the mouse at (100,
// 50) becomes (200, 1340).
Vec2 EventTranslator::FromWindow(float x, float y) const {
    float sx = _pixelWidth / _windowWidth, sy = _pixelHeight / _windowHeight;
    return {x * sx, _pixelHeight - y * sy};
}

// The filter is asked about each event separately, so one that takes a press must also take its
// release if the game is to see neither.
void EventTranslator::Pointer(InputEventKind kind, Vec2 pixels) {
    if (_filter && _filter(kind, pixels))
        return;
    switch (kind) {
        case InputEventKind::PointerDown:
            _input->QueuePointerDown(pixels);
            break;
        case InputEventKind::PointerMove:
            _input->QueuePointerMove(pixels);
            break;
        case InputEventKind::PointerUp:
            _input->QueuePointerUp(pixels);
            break;
        default:
            break;
    }
}

// Several events can report the same change, such as minimising and going to the background; only
// a change of state is queued. Pauses are not counted, so the first resume ends them.
void EventTranslator::Pause(bool paused) {
    if (paused == _paused)
        return;
    _paused = paused;
    if (paused)
        _input->QueuePause();
    else
        _input->QueueResume();
}

std::string EventTranslator::KeyName(int keycode, int scancode) {
    if (scancode == SDL_SCANCODE_AC_BACK || keycode == SDLK_AC_BACK)
        return "escape";
    // Empty for a key SDL has no name for; Translate drops those.
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
    // Names can hold UTF-8 bytes above 127, which tolower must get as unsigned values.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

EventTranslator::Action EventTranslator::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                _fingerHeld)
                return Action::None;
            _mouseHeld = true;
            Pointer(InputEventKind::PointerDown,
                    FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return Action::None;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was taken, so one that follows an ignored press
            // is dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !_mouseHeld)
                return Action::None;
            _mouseHeld = false;
            Pointer(InputEventKind::PointerUp,
                    FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return Action::None;
        case SDL_MOUSEMOTION:
            // Moves are passed on with no button held too, so the game also sees the mouse hover.
            if (e.motion.which == SDL_TOUCH_MOUSEID || _fingerHeld)
                return Action::None;
            Pointer(InputEventKind::PointerMove,
                    FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return Action::None;
        // SDL measures a finger's y from the top, so 0.25 on a screen 1080 pixels high becomes
        // 810. The pixel size alone is enough here; the window's size plays no part.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window.
            Vec2 p{e.tfinger.x * _pixelWidth, (1 - e.tfinger.y) * _pixelHeight};
            if (e.type == SDL_FINGERDOWN) {
                if (_fingerHeld || _mouseHeld)
                    return Action::None;  // a second finger
                _fingerHeld = true;
                _finger = e.tfinger.fingerId;
                Pointer(InputEventKind::PointerDown, p);
            } else if (_fingerHeld && e.tfinger.fingerId == _finger) {
                // Only the finger that pressed moves or releases the pointer. Another one still
                // down when it lifts does not take over; it has to press anew.
                bool up = e.type == SDL_FINGERUP;
                if (up)
                    _fingerHeld = false;
                Pointer(up ? InputEventKind::PointerUp : InputEventKind::PointerMove, p);
            }
            return Action::None;
        }
        case SDL_KEYDOWN: {
            // A key held down is queued once, at its first press.
            if (e.key.repeat)
                return Action::None;
            SDL_Keycode sym = e.key.keysym.sym;
            // Tested before the key is named, so these presses never reach the game, while Enter
            // without Alt goes on as an ordinary key.
            if (sym == SDLK_F11 ||
                ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                return Action::ToggleFullscreen;
            std::string name = KeyName(sym, e.key.keysym.scancode);
            if (!name.empty())
                _input->QueueKey(std::move(name));
            return Action::None;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    Pause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    Pause(false);
                    break;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
                // On phones, losing focus means another app is in front.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Pause(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Pause(false);
                    break;
#endif
                // Positions are still converted with the old sizes until SetSizes is called again.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return Action::Resized;
                default:
                    break;
            }
            return Action::None;
        case SDL_APP_WILLENTERBACKGROUND:
            Pause(true);
            return Action::None;
        case SDL_APP_DIDENTERFOREGROUND:
            Pause(false);
            return Action::None;
        default:
            return Action::None;
    }
}

}  // namespace Platform
