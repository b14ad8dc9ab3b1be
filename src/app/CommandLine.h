#pragma once
// The program's flags. Parsing only: nothing here opens a file or touches the engine, so every
// command line can be checked in a test.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// How the simulated advert network behaves (--ads).
enum class AdsBehaviour { Fill, NoFill, Fail, Slow };

// The game chosen at start (--game); the values are those of the game state's enumeration.
enum class StartGame { Quenby = 0, Tavrel = 1 };

struct Options {
    std::string scene;  // a scene path or a scene file; empty: the first scene
    bool headless = false;
    std::optional<double> seconds;  // game time to run at most; none: see RunSeconds
    std::string script;             // input script file
    std::string trace;              // trace file
    std::string frameTimes;         // file for each frame's wall time
    std::string inputLog;           // file for the input the game is given
    std::optional<float> dpi;       // --dpi: the screen's density, headless
    std::string prefs;              // preference file
    std::optional<uint64_t> seed;
    AdsBehaviour ads = AdsBehaviour::Fill;
    bool dumpScene = false;
    bool check = false;
    std::optional<int> width, height;  // --size, in pixels
    std::optional<StartGame> game;
    std::optional<int> patient;
    bool help = false;

    // The game time a run lasts at most: --seconds, else kDefaultSeconds for a headless run
    // without a script. None: until the window is closed or the script has ended (one frame
    // after its last command).
    std::optional<double> RunSeconds() const {
        if (seconds || !headless || !script.empty())
            return seconds;
        return kDefaultSeconds;
    }
    static constexpr double kDefaultSeconds = 5;
};

struct ParseResult {
    Options options;
    std::string error;  // one line naming the problem; empty when the command line is good
    bool Ok() const { return error.empty(); }
};

class CommandLine {
public:
    // Exit status for a bad command line (or a bad script).
    static constexpr int kUsageError = 2;

    // Parses the arguments after the program name. Flags take their value as the next argument
    // or after '=' ("--seed 3", "--seed=3"); a flag given twice is an error.
    static ParseResult Parse(const std::vector<std::string>& args);
    static ParseResult Parse(int argc, const char* const* argv);
    // The flag summary printed by --help.
    static std::string Usage();
};

}  // namespace App
