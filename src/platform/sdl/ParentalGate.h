#pragma once
// The gate in front of every link: an overlay that asks an adult, in words, for the product of
// two numbers ("What is seven times four?") and takes the answer as two digits on a keypad,
// confirmed with OK; the right answer then shows where the link goes, to be opened or not.
// Small children cannot read the question, and random taps rarely give the right keys in a row:
// a wrong answer, a third digit, the close button or a tap beside the panel closes it, and a
// gate closed that way stays closed for kCoolDownSeconds, whatever asks for it meanwhile.

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace Platform {

class SceneRenderer;

class ParentalGate {
public:
    static constexpr double kCoolDownSeconds = 10;
    // The keypad, in two rows of six: the digits 1 to 9 and 0, then Clear and OK.
    static constexpr int kKeyCount = 12;
    static constexpr int kZeroKey = 9, kClearKey = 10, kOkKey = 11;

    // Where things are, in pixels with the origin at the top-left, for a screen size.
    struct Layout {
        Rect panel, close, answer;
        std::array<Rect, kKeyCount> keys;
        Rect open, back;  // once answered: open the page, or go back to the game
    };
    static Layout LayoutFor(Vec2 screen);
    // The digit a key enters, or -1 for Clear and OK.
    static int DigitOf(int key);
    // The word for a number from 0 to 9 ("seven").
    static const char* Word(int number);

    explicit ParentalGate(uint32_t seed) : _random(seed) {}

    // Shows the gate for an address; `passed` is called with it once an adult gets through.
    // Does nothing but log while the gate is cooling down after a failed attempt.
    void Open(std::string address, std::function<void(const std::string&)> passed);
    bool IsOpen() const { return _open; }
    const std::string& Address() const { return _address; }
    // Closes without opening anything and without a cool-down (the program is closing).
    void Close();
    // Seconds until the gate may open again (0: it may).
    double CoolingFor() const { return _coolDown; }

    int Left() const { return _left; }
    int Right() const { return _right; }
    // The digits entered so far (at most two).
    const std::string& Entered() const { return _entered; }
    // Answered: the address shows, waiting for Open or Back.
    bool Answered() const { return _answered; }
    // Presses a key: a digit enters it (a third one fails), Clear empties the entry, OK with the
    // right product shows the address, and fails otherwise.
    void Press(int key);
    // Once answered: opens the link (true) or closes without a cool-down (false).
    void Confirm(bool open);

    // A pointer event in pixels with the origin at the top-left. While the gate is open it takes
    // every pointer event (returns true); nothing reaches the game behind it. Keys act when
    // pressed.
    bool Pointer(InputEventKind kind, Vec2 pixels, Vec2 screen);
    // Advances the cool-down by the frame's length in seconds.
    void Update(double dt);

    void Draw(SceneRenderer& renderer, Vec2 screen);

private:
    void NewQuestion();
    void Pass();
    void Fail(const char* why);

    std::mt19937 _random;
    bool _open = false;
    std::string _address;
    std::function<void(const std::string&)> _passed;
    int _left = 0, _right = 0;
    std::string _entered;
    bool _answered = false;
    double _coolDown = 0;
    bool _refusalLogged = false;
};

}  // namespace Platform
