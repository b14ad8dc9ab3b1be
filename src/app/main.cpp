// clinic: the game. See CommandLine.cpp for the flags (or run clinic --help).

#include <signal.h>

#include <cstdio>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/FilePreferenceStore.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write fails (and the run says which output it was) rather than
    // the signal ending the program without a word.
    signal(SIGXFSZ, SIG_IGN);
#endif
    App::ParseResult parsed = App::CommandLine::Parse(argc, argv);
    if (!parsed.Ok()) {
        std::fprintf(stderr, "clinic: %s\n", parsed.error.c_str());
        return App::CommandLine::kUsageError;
    }
    if (parsed.options.help) {
        std::fputs(App::CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    // Refused before anything opens it: a device, a pipe or a folder is no file to replace.
    if (const std::string& prefs = parsed.options.prefs; !prefs.empty()) {
        if (std::string problem = Platform::FilePreferenceStore::PathProblem(prefs);
            !problem.empty()) {
            std::fprintf(stderr, "clinic: --prefs \"%s\" %s\n", prefs.c_str(), problem.c_str());
            return App::CommandLine::kUsageError;
        }
    }
    return App::Application::Main(parsed.options);
}
