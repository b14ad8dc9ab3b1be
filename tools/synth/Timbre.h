#pragma once
// The colour of a tone as a list of sine partials. Partials are summed directly, so nothing
// aliases, and partials above the brightness ceiling are left out: nothing gets shrill.

#include <vector>

namespace Synth {

struct Partial {
    double ratio = 1;  // frequency as a multiple of the note's
    double amp = 1;
    double decay = 0;  // seconds to fall about 43 dB on its own; 0 keeps it for the whole note
};

class Timbre {
public:
    std::vector<Partial> partials;
    double ceiling = 6000;  // Hz; partials above are dropped, those near it faded

    static Timbre Sine();
    // Odd harmonics falling by 1/n^2: round and mellow.
    static Timbre Triangle();
    // Odd harmonics falling by 1/n, cut early: a soft square, like a toy organ.
    static Timbre SoftSquare();
    // A sine with a little octave and twelfth: a flute.
    static Timbre Flute();
    // Struck bar: the fundamental and the bright fourth partial that dies fast.
    static Timbre Marimba();
    // Small bell: slightly inharmonic partials, the high ones short.
    static Timbre Bell();
    // Warm pad: a few harmonics with a gentle slope.
    static Timbre Pad();

    // How much of partial `p` sounds on a note of `frequency` (0 once above the ceiling).
    double Weight(const Partial& p, double frequency) const;
};

}  // namespace Synth
