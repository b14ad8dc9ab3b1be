#pragma once
// Shared by the fuzz targets: a quiet log (every damaged input is logged, which would drown the
// fuzzer's own output) and a trap for a broken property, which libFuzzer reports as a crash.

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace Fuzz {

// Keeps the log quiet for the whole run; call at the start of every input (it forgets the lines
// of the one before, so a long run does not grow).
inline void QuietLogs() {
    static Platform::LogCapture capture(true);
    capture.Clear();
}

// A property every input must keep; a broken one ends the run as a crash with its reason.
inline void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace Fuzz
