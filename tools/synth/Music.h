#pragma once
// The two music loops, one per game. Each returns the finished loop at any level; the
// catalogue sets the level.

#include "synth/Buffer.h"

namespace Synth {

class Music {
public:
    // D major, 96 beats a minute, 16 bars: a flute tune over a walking bass and bells, with a
    // kick, a clap and hats on every eighth.
    static Buffer Quenby();
    // F major, 112 beats a minute, 16 bars, swung: a marimba tune over a hopping bass and
    // off-beat stabs, with a kick, a clap and a shaker.
    static Buffer Tavrel();
};

}  // namespace Synth
