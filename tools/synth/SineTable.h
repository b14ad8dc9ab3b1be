#pragma once
// A sine from a table with linear interpolation: several times faster than std::sin, exact to
// better than 1e-7 (far below one 16-bit step), and the same on every platform's maths library.

#include <array>
#include <cstddef>

namespace Synth {

class SineTable {
public:
    static constexpr int Size = 8192;

    static const SineTable& Get();

    // sin(2 pi * phase) for a phase in turns, 0 <= phase < 1.
    float At(double phase) const {
        double x = phase * Size;
        int i = static_cast<int>(x);
        if (i >= Size)
            i = Size - 1;
        if (i < 0)
            i = 0;
        float a = _values[static_cast<size_t>(i)];
        return a + (_values[static_cast<size_t>(i) + 1] - a) * static_cast<float>(x - i);
    }

private:
    SineTable();
    std::array<float, Size + 1> _values;  // the last repeats the first
};

}  // namespace Synth
