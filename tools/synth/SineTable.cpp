/*
 * Fills one shared sine table on the first Get; the repeated entry lets At interpolate past the
 * last step.
 */
#include "synth/SineTable.h"

#include <cmath>

#include "synth/Buffer.h"

namespace Synth {

SineTable::SineTable() {
    for (int i = 0; i < Size; ++i)
        _values[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * Pi * i / Size));
    _values[Size] = _values[0];
}

const SineTable& SineTable::Get() {
    static const SineTable table;
    return table;
}

}  // namespace Synth
