#pragma once
// The clinic_synth program:
//   clinic_synth --list             every key with its kind and length
//   clinic_synth OUTDIR [KEY...]    writes OUTDIR/<Key>.wav for the keys given (all by default)

#include <ostream>
#include <string>
#include <vector>

namespace Synth {

class SynthCommand {
public:
    // `args` without the program name. Returns the exit status.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace Synth
