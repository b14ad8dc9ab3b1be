/*
 * Puts a question to the player before a link's callback may run, and draws and hit-tests the
 * overlay that asks it. Open stores the address and callback and draws a question; Pointer turns
 * taps into Press, then Confirm, and these end in Pass, Close or Fail. A correct answer just sets
 * _answered, which switches drawing and taps to a second page, and the callback runs after a
 * further tap there. Fail also starts a cool-down, which makes Open refuse until Update has
 * counted it down, so Update has to be called each frame.
 */
#include "platform/sdl/ParentalGate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/sdl/Palette.h"
#include "platform/sdl/SceneRenderer.h"

namespace Platform {
namespace {

using namespace Palette;
constexpr Color kPanel = kWarm;

// The border lies outside the box: the outline rectangle is drawn first, larger by the border on
// every side, and the fill covers its middle. Neighbouring boxes therefore need more than two
// borders between them to stay apart.
void Frame(SceneRenderer& r, const Rect& box, Color fill, float border) {
    r.FillRect(box.x - border, box.y - border, box.width + 2 * border, box.height + 2 * border,
               kOutline);
    r.FillRect(box.x, box.y, box.width, box.height, fill);
}

}  // namespace

// Pointer and Draw both take their rectangles from here, so what is tapped matches what is seen as
// long as both get the same screen size.
ParentalGate::Layout ParentalGate::LayoutFor(Vec2 screen) {
    Layout l;
    // The width is capped by the height so that the panel keeps its shape on wide screens: at 1000
    // by 600 it is min(920, 900) = 900 wide and 504 high.
    float w = std::min(screen.x * 0.92f, screen.y * 1.5f), h = screen.y * 0.84f;
    l.panel = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    float side = h * 0.13f;
    l.close = {l.panel.x + w - side * 1.2f, l.panel.y + side * 0.2f, side, side};
    l.answer = {l.panel.x + w * 0.36f, l.panel.y + h * 0.22f, w * 0.28f, h * 0.17f};
    // Six keys and seven gaps fill a row exactly: for a width of 900 the gap is 22.5 and a key is
    // (900 - 157.5) / 6 = 123.75.
    float gap = w * 0.025f, kw = (w - 7 * gap) / 6, kh = h * 0.24f;
    for (int i = 0; i < kKeyCount; ++i) {
        float column = static_cast<float>(i % 6), row = static_cast<float>(i / 6);
        l.keys[static_cast<size_t>(i)] = {l.panel.x + gap + column * (kw + gap),
                                          l.panel.y + h * 0.45f + row * (kh + h * 0.04f), kw, kh};
    }
    // These two buttons overlap the keypad's area, which works because _answered decides which of
    // the two sets is drawn and tapped.
    l.open = {l.panel.x + w * 0.08f, l.panel.y + h * 0.6f, w * 0.38f, h * 0.28f};
    l.back = {l.panel.x + w * 0.54f, l.panel.y + h * 0.6f, w * 0.38f, h * 0.28f};
    return l;
}

// Key 0 gives 1, key 8 gives 9 and key 9 gives 0.
int ParentalGate::DigitOf(int key) {
    if (key >= 0 && key < kZeroKey)
        return key + 1;
    return key == kZeroKey ? 0 : -1;
}

const char* ParentalGate::Word(int number) {
    static constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
    return number >= 0 && number <= 9 ? kWords[number] : "";
}

void ParentalGate::Open(std::string address, std::function<void(const std::string&)> passed) {
    if (_coolDown > 0) {
        // A child tapping the banner again and again meets a closed gate.
        if (!_refusalLogged)
            Log::Info("the link " + address + " was not offered: the gate opens again " +
                      std::to_string(static_cast<int>(std::ceil(_coolDown))) +
                      " s after a wrong answer");
        // One refusal is logged per cool-down; Fail clears the flag when it starts the next one.
        _refusalLogged = true;
        return;
    }
    // Nothing here checks for a gate already open: a second call replaces the address, callback
    // and question, and drops what was entered.
    _address = std::move(address);
    _passed = std::move(passed);
    _open = true;
    _answered = false;
    _entered.clear();
    NewQuestion();
}

void ParentalGate::NewQuestion() {
    // Every product has two digits (16 to 81), so that an answer is always two keys and OK.
    std::uniform_int_distribution<int> factor(4, 9);
    _left = factor(_random);
    _right = factor(_random);
}

// The callback is dropped without being called, and a cool-down already running is left as it is.
void ParentalGate::Close() {
    if (_open)
        Log::Info("the link " + _address + " was not opened: the gate was closed");
    _open = false;
    _answered = false;
    _entered.clear();
    _passed = nullptr;
}

void ParentalGate::Fail(const char* why) {
    // Without this check a call on a closed gate would start a cool-down.
    if (!_open)
        return;
    Log::Info("the link " + _address + " was not opened: " + why);
    _open = false;
    _answered = false;
    _entered.clear();
    _passed = nullptr;
    _coolDown = kCoolDownSeconds;
    _refusalLogged = false;
}

void ParentalGate::Pass() {
    // The callback and address are taken into locals and the gate is reset before the call, so a
    // callback that opens the gate again does not have its new state wiped on return.
    auto passed = std::move(_passed);
    std::string address = _address;
    _open = false;
    _answered = false;
    _entered.clear();
    _passed = nullptr;
    if (passed)
        passed(address);
}

void ParentalGate::Press(int key) {
    if (!_open || _answered || key < 0 || key >= kKeyCount)
        return;
    // Clear and OK are handled before the length check, so they still work with two digits
    // entered. For seven times four, keys 1 and 7 enter "28" and OK matches it; a digit in place
    // of OK fails.
    if (key == kClearKey) {
        _entered.clear();
    } else if (key == kOkKey) {
        if (_entered == std::to_string(_left * _right))
            _answered = true;
        else
            Fail("wrong answer");
    } else if (_entered.size() == 2) {
        Fail("wrong answer");
    } else {
        _entered += static_cast<char>('0' + DigitOf(key));
    }
}

void ParentalGate::Confirm(bool open) {
    if (!_open || !_answered)
        return;
    if (open)
        Pass();
    else
        Close();
}

bool ParentalGate::Pointer(InputEventKind kind, Vec2 p, Vec2 screen) {
    if (!_open)
        return false;
    // Other pointer events are swallowed without effect, so a press acts once, on the way down.
    if (kind != InputEventKind::PointerDown)
        return true;
    Layout l = LayoutFor(screen);
    // The close button lies inside the panel, so it is tested first. It starts a cool-down even on
    // the answered page, unlike the back button.
    if (l.close.Contains(p)) {
        Fail("the gate was closed");
        return true;
    }
    if (!l.panel.Contains(p)) {
        Fail("a tap beside the gate");
        return true;
    }
    if (_answered) {
        if (l.open.Contains(p) || l.back.Contains(p))
            Confirm(l.open.Contains(p));
        return true;
    }
    for (int i = 0; i < kKeyCount; ++i)
        if (l.keys[static_cast<size_t>(i)].Contains(p)) {
            Press(i);
            break;
        }
    return true;
}

void ParentalGate::Update(double dt) {
    // Stops at exactly zero: with 0.01 s left, a frame of 0.016 s gives 0, not a negative time.
    if (_coolDown > 0 && dt > 0)
        _coolDown = std::max(0.0, _coolDown - dt);
}

void ParentalGate::Draw(SceneRenderer& r, Vec2 screen) {
    if (!_open)
        return;
    Layout l = LayoutFor(screen);
    const Rect& panel = l.panel;
    float border = std::max(2.0f, screen.y * 0.006f);
    int text = std::max(10, static_cast<int>(panel.height * 0.075f));
    int keyText = std::max(12, static_cast<int>(l.keys[0].height * 0.5f));
    // Drawn back to front: the shade over the whole screen, then the panel, then what stands on
    // it.
    r.FillRect(0, 0, screen.x, screen.y, kShade);
    Frame(r, panel, kPanel, border);
    Frame(r, l.close, kCoral, border);
    r.DrawText("x", l.close.x + l.close.width / 2, l.close.y + l.close.height / 2, text, kWhite,
               TextAlign::Center);
    if (_answered) {
        // Where the link goes, before it goes there.
        r.DrawText("Open this page in the browser?", panel.x + panel.width / 2,
                   panel.y + panel.height * 0.2f, text, kOutline, TextAlign::Center);
        // Over 64 characters, the first 61 and three dots are kept, 64 in all.
        std::string shown = _address.size() > 64 ? _address.substr(0, 61) + "..." : _address;
        int small = std::max(10, text * 3 / 4);
        float wide = r.MeasureText(shown, small).x;
        // Shrinks the text in proportion to fit nine tenths of the panel, but not below 8: size 20
        // measuring 600 on a panel 500 wide becomes 20 * 500 * 0.9 / 600 = 15.
        if (wide > panel.width * 0.9f)
            small = std::max(
                8, static_cast<int>(static_cast<float>(small) * panel.width * 0.9f / wide));
        r.DrawText(shown, panel.x + panel.width / 2, panel.y + panel.height * 0.4f, small, kOutline,
                   TextAlign::Center);
        Frame(r, l.open, kLeaf, border);
        r.DrawText("Open", l.open.x + l.open.width / 2, l.open.y + l.open.height / 2, keyText,
                   kWhite, TextAlign::Center);
        Frame(r, l.back, kSky, border);
        r.DrawText("Back to the game", l.back.x + l.back.width / 2, l.back.y + l.back.height / 2,
                   keyText * 3 / 5, kWhite, TextAlign::Center);
        return;
    }
    r.DrawText(std::string("Grown-ups: what is ") + Word(_left) + " times " + Word(_right) + "?",
               panel.x + panel.width / 2, panel.y + panel.height * 0.11f, text, kOutline,
               TextAlign::Center);
    // The answer: two boxes, filled as digits are entered.
    float half = l.answer.width / 2;
    for (size_t i = 0; i < 2; ++i) {
        // Inset by two borders at each side, as Frame adds one outside: the two outlines end up
        // two borders apart.
        Rect box{l.answer.x + static_cast<float>(i) * half + border * 2, l.answer.y,
                 half - border * 4, l.answer.height};
        Frame(r, box, kCool, border);
        if (i < _entered.size())
            r.DrawText(std::string(1, _entered[i]), box.x + box.width / 2, box.y + box.height / 2,
                       keyText, kOutline, TextAlign::Center);
    }
    for (int i = 0; i < kKeyCount; ++i) {
        const Rect& k = l.keys[static_cast<size_t>(i)];
        Color fill = i == kOkKey ? kLeaf : i == kClearKey ? kSunshine : kSky;
        Frame(r, k, fill, border);
        std::string label = i == kOkKey      ? "OK"
                            : i == kClearKey ? "Clear"
                                             : std::to_string(DigitOf(i));
        int size = i == kClearKey ? keyText * 3 / 5 : keyText;
        r.DrawText(label, k.x + k.width / 2, k.y + k.height / 2, size,
                   i == kClearKey ? kOutline : kWhite, TextAlign::Center);
    }
}

}  // namespace Platform
