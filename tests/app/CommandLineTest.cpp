/*
 * Checks which command lines the parser accepts, what options they produce and the exact words of
 * each refusal. Two tables drive most of it: a good line carries a function that inspects the
 * parsed options, a bad line carries its full expected message. Both take the same path: the line
 * is split into words, the words are parsed without a program name, and the result holds either
 * usable options or an error. The last tests cover the argc/argv form and the usage text. The
 * tables are constant and the tests share nothing else, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"

namespace {

using App::CommandLine;
using App::Options;

// Words are separated by runs of white space and quotes mean nothing, so a table row cannot
// express a value that contains a space. An empty line gives no arguments at all, and "--seconds="
// stays one word, which is how the tables write an empty value.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream in(line);
    // The read itself is the loop condition, so the failed read after the last word ends the loop
    // before anything is pushed.
    for (std::string a; in >> a;)
        args.push_back(a);
    return args;
}

struct GoodLine {
    const char* line;
    // A plain function pointer: the lambdas in the table must capture nothing and can work only
    // from the options passed in.
    void (*check)(const Options& o);
};

// Checks that use * read an optional, which is undefined when it is empty, so such a row must give
// that flag on its line. The rows mix "--flag value" with "--flag=value" to cover both spellings.
const GoodLine kGoodLines[] = {
    {"",
     [](const Options& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_FALSE(o.seconds.has_value());
         // Checked apart from seconds because RunSeconds() is derived: a bare --headless yields 5
         // with no --seconds on the line.
         EXPECT_FALSE(o.RunSeconds().has_value()) << "a window runs until it is closed";
         EXPECT_FALSE(o.seed.has_value());
         EXPECT_EQ(o.ads, App::AdsBehaviour::Fill);
         EXPECT_TRUE(o.scene.empty() && o.trace.empty() && o.prefs.empty() && o.script.empty());
     }},
    {"--headless --seconds 1 --trace t.jsonl --frame-times f.txt",
     [](const Options& o) {
         EXPECT_TRUE(o.headless);
         // An empty optional compares unequal to a number, so a missing length fails here without
         // being dereferenced.
         EXPECT_EQ(o.RunSeconds(), 1);
         EXPECT_EQ(o.trace, "t.jsonl");
         EXPECT_EQ(o.frameTimes, "f.txt");
     }},
    {"--headless --dpi 288 --input-log in.txt",
     [](const Options& o) {
         EXPECT_EQ(o.dpi, 288.0f);
         EXPECT_EQ(o.inputLog, "in.txt");
     }},
    // How long a run lasts: headless 5 s, unless a script ends it; --seconds caps every run.
    {"--headless", [](const Options& o) { EXPECT_EQ(o.RunSeconds(), 5); }},
    {"--headless --script in.txt",
     [](const Options& o) { EXPECT_FALSE(o.RunSeconds().has_value()); }},
    {"--headless --script in.txt --seconds 2",
     [](const Options& o) { EXPECT_EQ(o.RunSeconds(), 2); }},
    {"--script in.txt --seconds 7", [](const Options& o) { EXPECT_EQ(o.RunSeconds(), 7); }},
    {"--seconds=2.5 --seed=18446744073709551615",
     [](const Options& o) {
         EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
         // This is 2^64 - 1, the largest seed; one more is refused in the bad table. Parsing it
         // through a double would round it to 2^64, so the exact comparison also guards against
         // that.
         EXPECT_EQ(*o.seed, 18446744073709551615ull);
     }},
    {"--seconds 0 --seed 0",
     [](const Options& o) {
         // Zero must count as a given value, distinct from the flag being absent.
         EXPECT_DOUBLE_EQ(*o.seconds, 0);
         EXPECT_EQ(*o.seed, 0u);
     }},
    {"--scene Scenes/Quenby/MainStage --script in.txt --prefs p.txt",
     [](const Options& o) {
         EXPECT_EQ(o.scene, "Scenes/Quenby/MainStage");
         EXPECT_EQ(o.script, "in.txt");
         EXPECT_EQ(o.prefs, "p.txt");
     }},
    {"--ads nofill", [](const Options& o) { EXPECT_EQ(o.ads, App::AdsBehaviour::NoFill); }},
    {"--ads fail", [](const Options& o) { EXPECT_EQ(o.ads, App::AdsBehaviour::Fail); }},
    {"--ads slow", [](const Options& o) { EXPECT_EQ(o.ads, App::AdsBehaviour::Slow); }},
    {"--ads=fill", [](const Options& o) { EXPECT_EQ(o.ads, App::AdsBehaviour::Fill); }},
    {"--size 1280x720",
     [](const Options& o) {
         EXPECT_EQ(*o.width, 1280);
         EXPECT_EQ(*o.height, 720);
     }},
    {"--size 1X16384",
     [](const Options& o) {
         // The smallest and largest side in one size, with a capital X as the separator.
         EXPECT_EQ(*o.width, 1);
         EXPECT_EQ(*o.height, 16384);
     }},
    {"--game Tavrel --patient 3",
     [](const Options& o) {
         EXPECT_EQ(*o.game, App::StartGame::Tavrel);
         EXPECT_EQ(*o.patient, 3);
     }},
    {"--game Quenby --patient 0",
     [](const Options& o) {
         EXPECT_EQ(*o.game, App::StartGame::Quenby);
         EXPECT_EQ(*o.patient, 0);
     }},
    {"--dump-scene", [](const Options& o) { EXPECT_TRUE(o.dumpScene && !o.check); }},
    {"--check", [](const Options& o) { EXPECT_TRUE(o.check && !o.dumpScene); }},
    {"--help", [](const Options& o) { EXPECT_TRUE(o.help); }},
    // A value may begin with a single dash; only "--" starts a flag.
    {"--trace -", [](const Options& o) { EXPECT_EQ(o.trace, "-"); }},
};

TEST(CommandLine, GoodLinesSetTheirOptions) {
    for (const GoodLine& g : kGoodLines) {
        // All rows run in one test body, so the trace adds the row's line to a failure, even one
        // raised inside the row's function.
        SCOPED_TRACE(g.line);
        App::ParseResult r = CommandLine::Parse(Split(g.line));
        // Must stop the test before the row's function dereferences options that a failed parse
        // may not have set; the rows after it are then not run.
        ASSERT_TRUE(r.Ok()) << r.error;
        g.check(r.options);
    }
}

struct BadLine {
    const char* line;
    const char* message;
};

// Messages are compared whole, so rewording one in the parser means changing it here. The size
// rows separate two limits: 20000x10 breaks the side limit with an area of only 200,000, while
// 8000x4000 has legal sides but 32,000,000 pixels against 4096 x 4096 = 16,777,216. A word
// beginning with "--" is never taken as a value, so "--trace --headless" lacks one, whereas "-1"
// is taken and then refused as out of range.
const BadLine kBadLines[] = {
    {"--window", "unknown flag --window (see --help)"},
    {"--Headless", "unknown flag --Headless (see --help)"},
    {"headless", "unexpected argument \"headless\" (see --help)"},
    {"--headless extra", "unexpected argument \"extra\" (see --help)"},
    {"--headless=yes", "--headless takes no value"},
    {"--seconds", "--seconds needs a value: a number of seconds from 0 to 1000000000"},
    {"--trace --headless", "--trace needs a value: a file to write the trace to"},
    {"--seconds abc", "--seconds expects a number of seconds from 0 to 1000000000, not \"abc\""},
    {"--seconds -1", "--seconds expects a number of seconds from 0 to 1000000000, not \"-1\""},
    {"--seconds 2s", "--seconds expects a number of seconds from 0 to 1000000000, not \"2s\""},
    {"--seconds inf", "--seconds expects a number of seconds from 0 to 1000000000, not \"inf\""},
    {"--seconds nan", "--seconds expects a number of seconds from 0 to 1000000000, not \"nan\""},
    {"--seconds 1e10", "--seconds expects a number of seconds from 0 to 1000000000, not \"1e10\""},
    {"--seconds=", "--seconds expects a number of seconds from 0 to 1000000000, not \"\""},
    {"--seed -3", "--seed expects a whole number from 0 to 18446744073709551615, not \"-3\""},
    {"--seed 1.5", "--seed expects a whole number from 0 to 18446744073709551615, not \"1.5\""},
    {"--seed 18446744073709551616",
     "--seed expects a whole number from 0 to 18446744073709551615, not \"18446744073709551616\""},
    {"--ads always", "--ads expects fill, nofill, fail or slow, not \"always\""},
    {"--dpi 0", "--dpi expects the screen's dots per inch, from 1 to 2000, not \"0\""},
    {"--size 1280",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, "
     "not \"1280\""},
    {"--size 0x720",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, "
     "not \"0x720\""},
    {"--size 1280x-720",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, not \"1280x-720\""},
    {"--size 20000x10",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, not \"20000x10\""},
    {"--size 16384x16384",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, not \"16384x16384\""},
    {"--size 8000x4000",
     "--size expects WIDTHxHEIGHT in pixels, each from 1 to 16384, at most 4096x4096 in area, "
     "such as 1280x720, not \"8000x4000\""},
    {"--game quenby", "--game expects Quenby or Tavrel, not \"quenby\""},
    {"--game Pellan", "--game expects Quenby or Tavrel, not \"Pellan\""},
    {"--patient -1", "--patient expects a patient number (0 or more), not \"-1\""},
    {"--patient two", "--patient expects a patient number (0 or more), not \"two\""},
    {"--patient 99999999999",
     "--patient expects a patient number (0 or more), not \"99999999999\""},
    {"--scene=", "--scene expects a scene path or a scene file, not \"\""},
    {"--seed 1 --seed 2", "--seed is given twice"},
    {"--headless --headless", "--headless is given twice"},
    {"--dump-scene --check", "--dump-scene and --check cannot be used together"},
};

TEST(CommandLine, BadLinesNameTheProblemInOneLine) {
    for (const BadLine& b : kBadLines) {
        SCOPED_TRACE(b.line);
        App::ParseResult r = CommandLine::Parse(Split(b.line));
        // Expectations rather than assertions, so one wrong row does not hide the rows after it.
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.error, b.message);
        // Guards the table too: a row whose expected message held a line break would pass the
        // comparison above but fail here.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, ArgvSkipsTheProgramName) {
    const char* argv[] = {"clinic", "--seed", "7"};
    // The count includes the program name. If it were not skipped, "clinic" would be refused as an
    // unexpected argument, as the bare word "headless" is in the bad table.
    App::ParseResult r = CommandLine::Parse(3, argv);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(*r.options.seed, 7u);
}

TEST(CommandLine, UsageListsEveryFlag) {
    std::string usage = CommandLine::Usage();
    // This list is kept by hand, so a new flag is checked only once it is added here.
    for (const char* flag : {"--scene", "--headless", "--seconds", "--script", "--trace",
                             "--frame-times", "--input-log", "--dpi", "--prefs", "--seed", "--ads",
                             "--dump-scene", "--check", "--size", "--game", "--patient"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

}  // namespace
