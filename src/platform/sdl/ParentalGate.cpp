/*
 * Shows a question and a hold button over the game, and calls the stored callback when one of them
 * is passed. Open stores the address and the callback and draws up a question; Pointer turns
 * presses into Choose, Close or a hold, and Update counts the hold's time. Both ways through end
 * in Pass. Pointer and Draw take their places from LayoutFor, so they must be given the same
 * screen size for touch and picture to agree.
 */
#include "platform/sdl/ParentalGate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/sdl/SceneRenderer.h"

namespace Platform {
namespace {

constexpr Color kShade{0.23f, 0.18f, 0.29f, 0.7f};  // outline colour, see-through
constexpr Color kPanel{1.0f, 0.957f, 0.878f, 1};
constexpr Color kOutline{0.23f, 0.18f, 0.29f, 1};
constexpr Color kSky{0.31f, 0.70f, 1.0f, 1};
constexpr Color kSunshine{1.0f, 0.79f, 0.24f, 1};
constexpr Color kLeaf{0.36f, 0.76f, 0.36f, 1};
constexpr Color kCoral{1.0f, 0.42f, 0.42f, 1};
constexpr Color kWhite{1, 1, 1, 1};

// The border is a larger rectangle painted first, so it lies outside the box and does not count as
// part of it for touches.
void Frame(SceneRenderer& r, const Rect& box, Color fill, float border) {
    r.FillRect(box.x - border, box.y - border, box.width + 2 * border, box.height + 2 * border,
               kOutline);
    r.FillRect(box.x, box.y, box.width, box.height, fill);
}

}  // namespace

ParentalGate::Layout ParentalGate::LayoutFor(Vec2 screen) {
    Layout l;
    // The second limit keeps the panel from growing too wide on a wide screen: 1280 x 720 gives
    // min(1152, 1008) = 1008 wide and 518.4 high, placed at (136, 100.8).
    float w = std::min(screen.x * 0.9f, screen.y * 1.4f), h = screen.y * 0.72f;
    l.panel = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    float side = h * 0.12f;
    l.close = {l.panel.x + w - side * 1.2f, l.panel.y + side * 0.2f, side, side};
    // Four choices take 0.68 of the width; the other 0.32 is split into five equal gaps, two of
    // them at the edges.
    float cw = w * 0.17f, ch = h * 0.2f, gap = (w - 4 * cw) / 5;
    for (size_t i = 0; i < 4; ++i)
        l.choices[i] = {l.panel.x + gap + static_cast<float>(i) * (cw + gap), l.panel.y + h * 0.36f,
                        cw, ch};
    l.hold = {l.panel.x + w * 0.2f, l.panel.y + h * 0.7f, w * 0.6f, h * 0.17f};
    return l;
}

// Opening again while the gate is open replaces the earlier address and callback, and the earlier
// callback is not called.
void ParentalGate::Open(std::string address, std::function<void(const std::string&)> passed) {
    _address = std::move(address);
    _passed = std::move(passed);
    _open = true;
    _holding = false;
    _held = 0;
    NewQuestion();
}

void ParentalGate::NewQuestion() {
    std::uniform_int_distribution<int> factor(3, 9);
    _left = factor(_random);
    _right = factor(_random);
    int answer = _left * _right;
    // Wrong choices close to the answer, so that the size of a number gives nothing away.
    std::array<int, 8> near{answer + _left, answer - _left, answer + _right, answer - _right,
                            answer + 1,     answer - 1,     answer + 10,     answer + 2};
    std::shuffle(near.begin(), near.end(), _random);
    _choices[0] = answer;
    size_t n = 1;
    // Equal factors give duplicates (3 x 3 offers 12 and 6 twice), which are skipped. The list
    // cannot run out: answer + 1, - 1, + 2 and + 10 always differ from each other and from the
    // answer, and three are enough.
    for (int v : near) {
        if (n == 4)
            break;
        if (v > 0 && std::find(_choices.begin(), _choices.begin() + static_cast<long>(n), v) ==
                         _choices.begin() + static_cast<long>(n))
            _choices[n++] = v;
    }
    std::shuffle(_choices.begin(), _choices.end(), _random);
    _correct =
        static_cast<int>(std::find(_choices.begin(), _choices.end(), answer) - _choices.begin());
}

void ParentalGate::Close() {
    if (_open)
        Log::Info("the link " + _address + " was not opened: the gate was closed");
    _open = false;
    _holding = false;
    _held = 0;
    _passed = nullptr;
}

// The gate is fully reset before the callback runs, so the callback may call Open again without
// its new request being wiped afterwards.
void ParentalGate::Pass() {
    auto passed = std::move(_passed);
    std::string address = _address;
    _open = false;
    _holding = false;
    _held = 0;
    _passed = nullptr;
    if (passed)
        passed(address);
}

void ParentalGate::Choose(int index) {
    if (!_open)
        return;
    if (index == _correct)
        Pass();
    else
        Close();
}

bool ParentalGate::Pointer(InputEventKind kind, Vec2 p, Vec2 screen) {
    if (!_open)
        return false;
    Layout l = LayoutFor(screen);
    if (kind == InputEventKind::PointerDown) {
        if (l.close.Contains(p) || !l.panel.Contains(p)) {
            Close();
            return true;
        }
        for (size_t i = 0; i < l.choices.size(); ++i)
            if (l.choices[i].Contains(p)) {
                Choose(static_cast<int>(i));
                return true;
            }
        // A hold begins only with a press on the button. Sliding off ends it, and sliding back
        // does not resume it.
        _holding = l.hold.Contains(p);
    } else if (kind == InputEventKind::PointerMove) {
        if (_holding && !l.hold.Contains(p))
            _holding = false;
    } else if (kind == InputEventKind::PointerUp) {
        _holding = false;
    }
    // Any event that leaves no hold clears the time, so two presses of two seconds do not add up
    // to a pass.
    if (!_holding)
        _held = 0;
    return true;
}

void ParentalGate::Update(double dt) {
    if (!_open || !_holding)
        return;
    _held += dt;
    // The margin lets 180 frames of 1/60 second count as three seconds even if their sum falls
    // just short.
    if (_held >= kHoldSeconds - 1e-6)
        Pass();  // frame lengths do not add up exactly
}

void ParentalGate::Draw(SceneRenderer& r, Vec2 screen) {
    if (!_open)
        return;
    Layout l = LayoutFor(screen);
    float border = std::max(2.0f, screen.y * 0.006f);
    int text = std::max(10, static_cast<int>(screen.y * 0.055f));
    // Later shapes cover earlier ones, so the shade comes first and the labels follow their boxes.
    r.FillRect(0, 0, screen.x, screen.y, kShade);
    Frame(r, l.panel, kPanel, border);
    r.DrawText("Ask a grown-up: " + std::to_string(_left) + " x " + std::to_string(_right) + " = ?",
               l.panel.x + l.panel.width / 2, l.panel.y + l.panel.height * 0.2f, text, kOutline,
               TextAlign::Center);
    for (size_t i = 0; i < l.choices.size(); ++i) {
        const Rect& c = l.choices[i];
        Frame(r, c, kSky, border);
        r.DrawText(std::to_string(_choices[i]), c.x + c.width / 2, c.y + c.height / 2, text, kWhite,
                   TextAlign::Center);
    }
    Frame(r, l.hold, kSunshine, border);
    // The share of the button to fill: 1.5 seconds held gives half its width. It is painted before
    // the label, which stays readable.
    float done = static_cast<float>(std::min(1.0, _held / kHoldSeconds));
    if (done > 0)
        r.FillRect(l.hold.x, l.hold.y, l.hold.width * done, l.hold.height, kLeaf);
    r.DrawText("or hold here for 3 seconds", l.hold.x + l.hold.width / 2,
               l.hold.y + l.hold.height / 2, text * 3 / 4, kOutline, TextAlign::Center);
    Frame(r, l.close, kCoral, border);
    r.DrawText("x", l.close.x + l.close.width / 2, l.close.y + l.close.height / 2, text, kWhite,
               TextAlign::Center);
}

}  // namespace Platform
