#pragma once
// The gate in front of every link: an overlay that asks an adult for the product of two numbers
// ("7 x 4 = ?") among four choices, or to hold a button for three seconds. A wrong choice, the
// close button or a tap beside the panel closes it without opening anything. Small children
// cannot read the question, and tapping at random rarely holds still for three seconds.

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
    static constexpr double kHoldSeconds = 3;

    // Where things are, in pixels with the origin at the top-left, for a screen size.
    struct Layout {
        Rect panel, close, hold;
        std::array<Rect, 4> choices;
    };
    static Layout LayoutFor(Vec2 screen);

    explicit ParentalGate(uint32_t seed) : _random(seed) {}

    // Shows the gate for an address; `passed` is called with it once an adult gets through.
    void Open(std::string address, std::function<void(const std::string&)> passed);
    bool IsOpen() const { return _open; }
    const std::string& Address() const { return _address; }
    // Closes without opening anything.
    void Close();

    int Left() const { return _left; }
    int Right() const { return _right; }
    const std::array<int, 4>& Choices() const { return _choices; }
    int CorrectChoice() const { return _correct; }
    // Picks a choice: the right one passes, any other closes.
    void Choose(int index);

    // A pointer event in pixels with the origin at the top-left. While the gate is open it takes
    // every pointer event (returns true); nothing reaches the game behind it.
    bool Pointer(InputEventKind kind, Vec2 pixels, Vec2 screen);
    // Advances the hold by the frame's length.
    void Update(double dt);
    double HeldSeconds() const { return _held; }

    void Draw(SceneRenderer& renderer, Vec2 screen);

private:
    void NewQuestion();
    void Pass();

    std::mt19937 _random;
    bool _open = false;
    std::string _address;
    std::function<void(const std::string&)> _passed;
    int _left = 0, _right = 0;
    std::array<int, 4> _choices{};
    int _correct = 0;
    bool _holding = false;
    double _held = 0;
};

}  // namespace Platform
