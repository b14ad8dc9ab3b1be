#pragma once
// The two music loops, one per game. Each returns the finished loop at any level; the
// catalogue sets the level.

#include "synth/Buffer.h"

namespace Synth {

class Music {
public:
    // D major, 96 beats a minute, 16 bars: bells and a flute over a soft pad.
    static Buffer Quenby();
    // F major, 112 beats a minute, 16 bars, swung: marimba over an oom-pah bass.
    static Buffer Tavrel();
};

}  // namespace Synth
