/*
 * Hands the arguments, without the program name, to SynthCommand and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "synth/SynthCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Synth::SynthCommand::Run(args, std::cout, std::cerr);
}
