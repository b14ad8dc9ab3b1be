/*
 * Turns the argument strings into an Options, or into one line of text that says what is wrong.
 * Each flag is a table row holding its name, a description of its value and a function that checks
 * the text and stores it. The parse loop finds the row, works out where the value comes from and
 * calls that function. The first problem ends the parse, and the options set up to then stay in
 * the result, so a caller must look at Ok() first. The usage text is written by hand, so a new
 * flag needs both a row and a usage line.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/Input.h"

namespace App {
namespace {

// Longer runs would overflow the frame count; nobody waits that long anyway.
constexpr double kMostSeconds = 1e9;
// The --size row spells this number out in its description, so the two must change together.
constexpr int kLargestSide = 16384;

// Succeeds only if the whole text is one decimal number that fits T. from_chars skips no leading
// space and reports overflow as an error, so " 7" and, for an int, "3000000000" are refused.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    // from_chars reads a minus sign into a signed T, so without this test "--patient=-1" would
    // store -1.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // For "12ab" from_chars reports no error but stops at 'a'; comparing the end pointer is what
    // refuses trailing text.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    // strtod rather than from_chars: the browser build's standard library has no floating
    // from_chars. The C locale is never changed, so '.' is the decimal point.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite turns down, and exponents, so "1e3" gives
    // 1000. Text it cannot read leaves `end` at the start, which fails the first test.
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0 &&
           out <= kMostSeconds;
}

// Splits at the first x: "1280x720" gives 1280 and 720, while in "1x2x3" the height part "2x3" is
// refused. The outputs may be written even on failure, so callers pass temporaries.
bool ParseSize(std::string_view text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    if (!ParseInteger(text.substr(0, x), width) || !ParseInteger(text.substr(x + 1), height))
        return false;
    // Capped by area as well: a long thin window is fine, a huge square one is not.
    return width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide &&
           static_cast<long long>(width) * height <= Platform::Screen::kMostPixels;
}

// One flag: its name, what its value is (nullptr: it takes none) and how it sets the options.
// `apply` returns false when the value is not acceptable.
struct Flag {
    const char* name;
    // Also completes the error messages "needs a value: ..." and "... expects ..., not ...", so it
    // must read well in both.
    const char* value;
    bool (*apply)(Options& o, const std::string& value);
};

// Flags without a value return the `true` they have just assigned, which doubles as the sign that
// the flag was accepted.
const Flag kFlags[] = {
    {"--scene", "a scene path or a scene file",
     [](Options& o, const std::string& v) {
         // An empty path, as from "--scene=", is refused because an empty string in Options means
         // that the flag was not given.
         o.scene = v;
         return !v.empty();
     }},
    {"--headless", nullptr, [](Options& o, const std::string&) { return o.headless = true; }},
    {"--seconds", "a number of seconds from 0 to 1000000000",
     [](Options& o, const std::string& v) {
         double s = 0;
         // Parsed into a local so that the optional stays unset when the value is refused.
         if (!ParseSeconds(v, s))
             return false;
         o.seconds = s;
         return true;
     }},
    {"--script", "a script file",
     [](Options& o, const std::string& v) {
         o.script = v;
         return !v.empty();
     }},
    {"--trace", "a file to write the trace to",
     [](Options& o, const std::string& v) {
         o.trace = v;
         return !v.empty();
     }},
    {"--frame-times", "a file to write each frame's wall time to",
     [](Options& o, const std::string& v) {
         o.frameTimes = v;
         return !v.empty();
     }},
    {"--input-log", "a file to write the game's input to",
     [](Options& o, const std::string& v) {
         o.inputLog = v;
         return !v.empty();
     }},
    {"--dpi", "the screen's dots per inch, from 1 to 2000",
     [](Options& o, const std::string& v) {
         double dpi = 0;
         // Borrowed for its strict reading of a decimal number; the bounds for a density are
         // applied on top, so 0.5 parses but is refused here.
         if (!ParseSeconds(v, dpi) || dpi < 1 || dpi > 2000)
             return false;
         o.dpi = static_cast<float>(dpi);
         return true;
     }},
    {"--prefs", "a preference file",
     [](Options& o, const std::string& v) {
         o.prefs = v;
         return !v.empty();
     }},
    {"--seed", "a whole number from 0 to 18446744073709551615",
     [](Options& o, const std::string& v) {
         uint64_t seed = 0;
         if (!ParseInteger(v, seed))
             return false;
         o.seed = seed;
         return true;
     }},
    {"--ads", "fill, nofill, fail or slow",
     [](Options& o, const std::string& v) {
         if (v == "fill") {
             o.ads = AdsBehaviour::Fill;
         } else if (v == "nofill") {
             o.ads = AdsBehaviour::NoFill;
         } else if (v == "fail") {
             o.ads = AdsBehaviour::Fail;
         } else if (v == "slow") {
             o.ads = AdsBehaviour::Slow;
         } else {
             return false;
         }
         return true;
     }},
    {"--dump-scene", nullptr, [](Options& o, const std::string&) { return o.dumpScene = true; }},
    {"--check", nullptr, [](Options& o, const std::string&) { return o.check = true; }},
    {"--size",
     "WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, such as 1280x720",
     [](Options& o, const std::string& v) {
         int w = 0, h = 0;
         if (!ParseSize(v, w, h))
             return false;
         o.width = w;
         o.height = h;
         return true;
     }},
    {"--game", "Quenby or Tavrel",
     [](Options& o, const std::string& v) {
         if (v == "Quenby") {
             o.game = StartGame::Quenby;
         } else if (v == "Tavrel") {
             o.game = StartGame::Tavrel;
         } else {
             return false;
         }
         return true;
     }},
    {"--patient", "a patient number (0 or more)",
     [](Options& o, const std::string& v) {
         int n = 0;
         if (!ParseInteger(v, n))
             return false;
         o.patient = n;
         return true;
     }},
};

// The result points into the static table, so it stays valid after the call; null means that no
// name matches exactly.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& f : kFlags)
        if (name == f.name)
            return &f;
    return nullptr;
}

}  // namespace

ParseResult CommandLine::Parse(const std::vector<std::string>& args) {
    ParseResult result;
    // The message must not be empty, since Ok() looks at nothing else.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    std::vector<std::string_view> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Does not end the loop: "--help --bogus" still reports the unknown flag. Being outside
        // the table, help may also be repeated.
        if (arg == "-h" || arg == "--help") {
            result.options.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0)
            return fail("unexpected argument \"" + arg + "\" (see --help)");

        // Only the first '=' splits, so "--trace=a=b" has the value "a=b". Without one, `equals`
        // is npos and substr takes the whole argument.
        size_t equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        const Flag* flag = FindFlag(name);
        if (!flag)
            return fail("unknown flag " + name + " (see --help)");
        for (std::string_view s : seen)
            if (s == flag->name)
                return fail(name + " is given twice");
        // Keeps a view of the table's name, not of the local `name`, which is gone after this pass
        // of the loop.
        seen.push_back(flag->name);

        std::string value;
        if (!flag->value) {
            if (equals != std::string::npos)
                return fail(name + " takes no value");
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            // Moves past the value so that the loop does not read it as an argument. A value that
            // itself starts with "--" is not taken here and needs the '=' form.
            value = args[++i];
        } else {
            return fail(name + " needs a value: " + flag->value);
        }
        if (!flag->apply(result.options, value))
            return fail(name + " expects " + flag->value + ", not \"" + value + "\"");
    }
    // Checked after the loop, so the order of the two flags does not matter.
    if (result.options.dumpScene && result.options.check)
        return fail("--dump-scene and --check cannot be used together");
    return result;
}

// Skips argv[0], the program's name.
ParseResult CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args);
}

// The 5 seconds given for --seconds is Options::kDefaultSeconds written out as text; keep them
// equal.
std::string CommandLine::Usage() {
    return "usage: clinic [flags]\n"
           "  --scene PATH        start at this scene (a scene path or a scene file)\n"
           "  --headless          no window and no sound device\n"
           "  --seconds S         stop after S seconds of game time (headless, no script: 5)\n"
           "  --script FILE       drive input from a script; the run ends with it\n"
           "  --trace FILE        write the trace, one JSON object a line\n"
           "  --frame-times FILE  write each frame's wall time in milliseconds, one a line\n"
           "  --input-log FILE    write the pointer and key input the game is given, one a line\n"
           "  --dpi N             the screen's density in dots per inch (headless; default 96)\n"
           "  --prefs FILE        preference file to use\n"
           "  --seed N            random seed\n"
           "  --ads MODE          simulated adverts: fill, nofill, fail or slow\n"
           "  --dump-scene        print the start scene's objects and their components, and exit\n"
           "  --check             validate every scene and asset; exit 0 only if all is well\n"
           "  --size WxH          window or screenshot size in pixels\n"
           "  --game NAME         select Quenby or Tavrel at start\n"
           "  --patient N         select patient N at start\n";
}

}  // namespace App
