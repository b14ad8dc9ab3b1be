// Fuzz target: the command line. The input is the arguments, one a line; every command line is
// either good or refused with a one-line message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty())
        args.push_back(current);

    App::ParseResult result = App::CommandLine::Parse(args);
    Fuzz::Require(result.error.find('\n') == std::string::npos, "a refusal is one line");
    if (result.Ok() && result.options.seconds)
        Fuzz::Require(*result.options.seconds >= 0, "a run never lasts a negative time");
    return 0;
}
