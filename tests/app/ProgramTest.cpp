// Runs the clinic program itself, headless, and reads what it writes.

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "app/ProgramRunner.h"

namespace {

using namespace ProgramRunner;
namespace fs = std::filesystem;

// Plays one second of the scene that a bare asset folder still gives, Scenes/Demo, and checks the
// trace for its form, its order and the two things known to happen in that second.
TEST(Program, HeadlessRunWritesATraceOfJsonLines) {
    std::string trace = TestFile(".jsonl");
    Result r = Clinic("--headless --seconds 1 --trace " + trace);
    // The exit status comes first, as an ASSERT, because after a failed run the trace checks would
    // only add noise to the stderr text printed here.
    ASSERT_EQ(r.status, 0) << r.err;

    // ReadTrace already reports each line that is no JSON object or lacks a proper t, frame or ev,
    // so the checks below look at values, not at form.
    std::vector<nlohmann::json> events = ReadTrace(trace);
    ASSERT_FALSE(events.empty());
    // Log lines (a missing font in this bare asset folder) may come first.
    auto first =
        std::find_if(events.begin(), events.end(), [](const auto& e) { return e["ev"] != "log"; });
    // Must stay an ASSERT: the next lines dereference the iterator, which is not allowed at end().
    ASSERT_NE(first, events.end());
    EXPECT_EQ((*first)["ev"], "scene");
    EXPECT_EQ((*first)["path"], "Scenes/Demo");
    // One second is 60 frames; time and frame never go back.
    double lastT = 0;
    uint64_t lastFrame = 0;
    // Equal values pass, since several events can fall in one frame and then share its time and
    // number. Only a step back fails.
    for (const auto& e : events) {
        EXPECT_GE(e["t"].get<double>(), lastT);
        EXPECT_GE(e["frame"].get<uint64_t>(), lastFrame);
        lastT = e["t"];
        lastFrame = e["frame"];
    }
    // Upper bounds only: the last event need not fall in the last frame. The 1e-9 leaves room for
    // rounding in the time, far less than one frame of 1/60 s.
    EXPECT_LE(lastFrame, 60u);
    EXPECT_LE(lastT, 1.0 + 1e-9);
    // The lamp switches at 0.5 s and 1 s; the tool reaches the patient within the second.
    EXPECT_EQ(CountEvents(events, "active", "Room/Lamp/Light"), 2u);
    // CountEvents looks for the text anywhere in the event's dumped JSON, so this does not depend
    // on the name of the field that holds the message. The count of 1 also fails if the contact
    // were logged again.
    EXPECT_EQ(CountEvents(events, "log", "Room/Patient touches Room/Tool"), 1u);
}

TEST(Program, SameSeedSameTraceOtherSeedOtherTrace) {
    // Each run gets a trace file of its own, while the .out and .err files behind Clinic are
    // shared and overwritten. That works because Clinic has read them into the Result before the
    // next run starts.
    auto traceOf = [](const std::string& name, int seed) {
        std::string file = TestFile(name);
        Result r =
            Clinic("--headless --seconds 4 --seed " + std::to_string(seed) + " --trace " + file);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(file);
    };
    std::string first = traceOf(".a.jsonl", 5);
    // Guards the comparisons below: two empty traces would be equal too. A logged contact shows
    // that the run did something worth comparing.
    EXPECT_NE(first.find("touches"), std::string::npos);
    // The whole text is compared, so times, order of events and number formatting must all repeat
    // for the same seed, not just the events themselves.
    EXPECT_EQ(traceOf(".b.jsonl", 5), first);
    EXPECT_NE(traceOf(".c.jsonl", 6), first);
}

// Frame times go to a file of their own, one line a frame; the trace is the same with or without.
TEST(Program, FrameTimesOneLineAFrameBesideAnUnchangedTrace) {
    // Both runs use seed 3 and the same length, which leaves --frame-times as the one difference
    // that could change the trace.
    std::string plain = TestFile(".plain.jsonl"), timed = TestFile(".timed.jsonl");
    std::string times = TestFile(".times.txt");
    ASSERT_EQ(Clinic("--headless --seconds 1 --seed 3 --trace " + plain).status, 0);
    Result r =
        Clinic("--headless --seconds 1 --seed 3 --trace " + timed + " --frame-times " + times);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(timed), ReadFile(plain));
    std::istringstream lines(ReadFile(times));
    uint64_t frame = 0, expected = 0;
    double ms = 0;
    // Extraction stops at the first thing that is not a number. After good input it stops by
    // running out of text, which sets eof; at a stray word it fails with text still left, so the
    // eof check after the loop tells the two apart.
    while (lines >> frame >> ms) {
        EXPECT_EQ(frame, expected++);
        EXPECT_GE(ms, 0);
    }
    EXPECT_TRUE(lines.eof()) << "every line is a frame number and a time";
    // Frames are numbered from 0, so one second gives 0 to 59, and expected has been raised to 60
    // after the last of them.
    EXPECT_EQ(expected, 60u);
    // A file that cannot be opened at all is refused with status 2. One that opens but then fails
    // to take the data gives status 3, as the test on unwritable outputs shows.
    EXPECT_EQ(Clinic("--headless --seconds 1 --frame-times /no/such/folder/t.txt").status, 2);
}

// Pins the exact listing: one object a line, by its full path, a parent before its children,
// followed by its component types. Room and Room/Lamp/Light have no components, so their lines are
// the path alone.
TEST(Program, DumpSceneListsEveryObjectWithItsComponents) {
    Result r = Clinic("--dump-scene");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Room\n"
              "Room/Patient ContactArea ContactLogger\n"
              "Room/Tool ContactArea Glider\n"
              "Room/Lamp Blinker\n"
              "Room/Lamp/Light\n");
}

// With --check the summary goes to stdout and the problems to stderr, and one problem is enough
// for status 1. Both texts are compared in full for the bare folder, then by their parts for a
// folder with many faults.
TEST(Program, CheckReportsEveryProblemOfScenesAndAssets) {
    // A bare asset folder has no font: the texts would not show.
    Result r = Clinic("--check");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "checked 1 scene(s) and the asset files: 1 problem(s)\n");
    EXPECT_EQ(r.err, "clinic: no font \"fonts/Comfortaa-Regular.ttf\": texts will not show\n");

    // AssetRoot empties and refills the same folder, so nothing of the first check stays. The five
    // problems are the unknown scene in "next", the unknown component type, the misspelt
    // operation, the torn picture and again the missing font, which these files do not supply.
    std::string bad = AssetRoot({
        {"scenes/index.json",
         R"({"scenes": [{"path": "Scenes/Broken", "file": "scenes/Broken.json",
                         "next": ["Scenes/Nowhere"]},
                        {"path": "Scenes/Misspelt", "file": "scenes/Misspelt.json"}]})"},
        {"scenes/Broken.json",
         R"({"objects": [{"name": "Box", "components": [{"type": "Nope"}]}]})"},
        {"pictures/torn.svg", "<svg"},
        // A button naming an operation its target does not have.
        {"scenes/Misspelt.json",
         R"({"objects": [{"name": "Open", "components": [{"type": "DemoPanel"},
             {"type": "Button", "onClick": [{"target": "Open", "operation": "Toggel"}]}]}]})"},
    });
    r = Clinic("--check", bad);
    EXPECT_EQ(r.status, 1);
    // The index lists two scenes, which add to the one already counted for a bare folder: 3 in
    // all.
    EXPECT_EQ(r.out, "checked 3 scene(s) and the asset files: 5 problem(s)\n");
    EXPECT_NE(r.err.find("scenes/Misspelt.json: Open: Button.onClick[0].operation: DemoPanel on "
                         "\"Open\" has no operation \"Toggel\""),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("scenes/Broken.json: Box: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Scenes/Broken: next: no scene \"Scenes/Nowhere\""), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("torn.svg"), std::string::npos) << r.err;
}

// Pictures and fonts that load as files but that the rasteriser or the font library could not
// use, or only at great cost: each is one problem, named with its file.
TEST(Program, CheckReportsPicturesAndFontsTheGameCouldNotUse) {
    std::string many = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
    for (int i = 0; i < 30000; ++i)
        many += "<circle cx=\"5\" cy=\"5\" r=\"1\"/>";
    many += "</svg>";
    // The padding is 3 << 20 = 3145728 spaces inside a comment, above the limit of 2097152 bytes.
    // The picture is otherwise small and well formed, so its size is the one thing to report.
    std::string big = "<svg viewBox=\"0 0 10 10\"><!--" + std::string(3 << 20, ' ') +
                      "--><rect width=\"1\" height=\"1\"/></svg>";
    const std::string roots = CLINIC_ASSET_ROOTS;
    // The font comes from the first folder in the colon-separated list. With no colon, find gives
    // npos and substr returns the whole string, so a single root works too.
    std::string font = ReadFile(roots.substr(0, roots.find(':')) + "/fonts/Comfortaa-Regular.ttf");
    // ReadFile returns an empty string for a file it cannot open. Without this check the "cut
    // short" case could be half of nothing and test something else.
    ASSERT_GT(font.size(), 10000u);
    // One bad file and the words its report must contain. Each file may cause just one problem,
    // because the summary is compared with the number of cases: zero.svg has a bad height as well
    // as a bad width, yet counts once. The halved Comfortaa also keeps the missing-font problem
    // from adding to the total.
    struct Case {
        std::string file, text, problem;
    } cases[] = {
        {"pictures/zero.svg",
         R"(<svg width="0" height="-5" viewBox="0 0 10 10"><rect width="5" height="5"/></svg>)",
         "the svg element's width is \"0\": it must be above 0"},
        {"pictures/junk.svg", "<svg viewBox=\"0 0 10 10\">%PDF-1.4 \x01\x02 garbage <rect/></svg>",
         "the picture has bytes that are not text"},
        {"pictures/words.svg", "<svg viewBox=\"0 0 10 10\">not a picture at all</svg>",
         "the picture has stray text in its svg element"},
        {"pictures/torn.svg", "<svg viewBox=\"0 0 10 10\"><g><rect width=\"1\" height=\"1\"/>",
         "the picture ends before its g element is closed"},
        {"pictures/blank.svg", "<svg viewBox=\"0 0 10 10\"><g></g></svg>",
         "the picture has nothing to draw"},
        {"pictures/many.svg", many, "the picture has more than 20000 elements"},
        {"pictures/big.svg", big,
         "the picture is " + std::to_string(big.size()) +
             " bytes, more than the 2097152 a picture may have"},
        {"fonts/Comfortaa-Regular.ttf", font.substr(0, font.size() / 2),
         "table runs past its end (cut short?)"},
        {"fonts/Other.ttf", "this is not a font at all, only some text",
         "not a TrueType or OpenType font"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.emplace_back(c.file, c.text);
    std::string assets = AssetRoot(files);
    Result r = Clinic("--check", assets);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "checked 1 scene(s) and the asset files: " + std::to_string(std::size(cases)) +
                         " problem(s)\n");
    // File name and problem must stand in the same line, and in one line only. Searching the whole
    // of stderr would also accept the right words reported against the wrong file.
    for (const Case& c : cases) {
        std::istringstream lines(r.err);
        int found = 0;
        for (std::string line; std::getline(lines, line);)
            found += line.find(c.file + ": ") != std::string::npos &&
                     line.find(c.problem) != std::string::npos;
        EXPECT_EQ(found, 1) << c.file << "\n" << r.err;
    }

    // The font whole and the pictures mended pass.
    assets = AssetRoot(
        {{"fonts/Comfortaa-Regular.ttf", font}, {"pictures/fine.svg", R"(<?xml version="1.0"?>
<!-- a comment --><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
  <defs><style>.a { fill: red; }</style></defs><title>Fine</title>
  <g><rect class="a" width="5" height="5"/><text x="1" y="9">Hi</text></g>
</svg>
)"}});
    // Status 0 means no problem at all, so the XML declaration, the comment, the style rule and
    // the title are accepted. Words inside a text element pass, where the same kind of words
    // directly in the svg element were refused above.
    r = Clinic("--check", assets);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Program, SceneFileFromTheCommandLine) {
    std::string scene = TestFile(".scene.json"), broken = TestFile(".broken.json");
    // The child has no components and is listed under its parent's path, so the dump shows that
    // both nesting and components were read from the file.
    WriteFile(scene, R"({"objects": [{"name": "Box", "components": [{"type": "ContactArea"}],
                                      "children": [{"name": "Lid"}]}]})");
    WriteFile(broken, R"({"objects": [{"name": "Box", "components": [{"type": "ContactArea",
                                                                        "size": "large"}]}]})");
    Result r = Clinic("--dump-scene --scene " + scene);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Box ContactArea\nBox/Lid\n");

    // A broken file names file, object and field, and ends the program with status 1.
    r = Clinic("--headless --scene " + broken);
    // Status 1 is for a scene that was found but whose content is bad. A scene name that does not
    // exist ends with 2 instead, as in the table of one-line problems further down.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(broken + ": Box: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("size"), std::string::npos) << r.err;
}

TEST(Program, MalformedTemplateInstanceEndsTheRunNamingFileObjectAndField) {
    std::string assets =
        AssetRoot({{"templates/Box.json", R"({"name": "Box", "children": [{"name": "Lid"}]})"}});
    std::string scene = TestFile(".scene.json");
    // The instance gives no name of its own, so the "Box" in the expected message can only come
    // from the template. The 5 stands where an override object belongs, and the index in
    // overrides[0] points at it.
    WriteFile(scene, R"({"objects": [{"template": "templates/Box.json", "overrides": [5]}]})");
    Result r = Clinic("--headless --scene " + scene, assets);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("clinic: " + scene + ": Box: overrides[0]: expected an object"),
              std::string::npos)
        << r.err;
}

TEST(Program, ScriptQuitEndsTheRun) {
    std::string script = TestFile(".script"), trace = TestFile(".jsonl");
    // The lamp switches every half second, at 0.5 s and then at 1 s. Quitting at 0.75 s falls
    // between the two, so exactly one switch may be in the trace.
    WriteFile(script, "# stop before the lamp's second switch\nwait 0.75\nquit\n");
    Result r = Clinic("--headless --seconds 10 --script " + script + " --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> events = ReadTrace(trace);
    EXPECT_EQ(CountEvents(events, "active", "Room/Lamp/Light"), 1u);
    ASSERT_FALSE(events.empty());
    // The run was allowed 10 s, so an early last event shows that quit ended it. The limit of 0.8
    // s leaves three frames of slack after 0.75 s.
    EXPECT_LE(events.back()["t"].get<double>(), 0.8);
}

TEST(Program, AScriptedRunEndsOneFrameAfterTheLastCommandUnlessSecondsEndItSooner) {
    // The last command 449 frames in, beyond the 5 s a headless run without a script lasts; the
    // frame after it is the one where the lamp switches at 7.5 s.
    std::string script = TestFile(".script"), shot = TestFile(".png");
    // 7 s is 420 frames and 0.483333 s is 29 more, which puts the screenshot at frame 449.
    WriteFile(script, "wait 7\nwait 0.483333\nscreenshot " + shot + "\n");
    struct Run {
        std::string seconds;
        uint64_t lastFrame;
        bool screenshot;
    };
    // With no --seconds, or with 9, the script's end decides: frame 450. With 2 the time runs out
    // first, at frame 120, which is also a lamp switch and so leaves an event there, and the
    // screenshot is never reached.
    const Run runs[] = {{"", 450, true}, {"--seconds 2", 120, false}, {"--seconds 9", 450, true}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.seconds);
        std::string trace = TestFile(".jsonl");
        // A picture left by the run before would make the exists check pass or fail for the wrong
        // reason, above all in the second run, which must leave none.
        fs::remove(shot);
        Result r =
            Clinic("--headless " + run.seconds + " --script " + script + " --trace " + trace);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<nlohmann::json> events = ReadTrace(trace);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back()["frame"].get<uint64_t>(), run.lastFrame);
        EXPECT_EQ(CountEvents(events, "screenshot"), run.screenshot ? 1u : 0u);
        EXPECT_EQ(fs::exists(shot), run.screenshot);
    }
}

TEST(Program, AWindowRunWithoutADisplaySaysSoInOneLineAndExitsWithTwo) {
    // The child's environment is set here, so that this holds on machines with a display, under
    // Xvfb and without either. A display that cannot be reached leaves SDL only its drivers that
    // show nothing (or none), which must not be taken either.
    // An empty folder for Wayland's sockets, on a short path (a socket's path has a limit).
    fs::path runtime = fs::temp_directory_path() / ("clinic-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    // The trailing space matters: the second case appends its assignments directly, and env takes
    // its -u options before any NAME=value.
    const std::string unset = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    struct Case {
        std::string environment, reason;  // reason: empty when it is SDL's own words
    };
    const Case cases[] = {
        {unset, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {unset + "DISPLAY=:987654 XDG_RUNTIME_DIR=" + runtime.string() +
             " ASAN_OPTIONS=detect_leaks=0",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        Result r = Clinic("--seconds 1 --seed 1 --prefs " + TestFile(".prefs"), {}, c.environment);
        EXPECT_EQ(r.status, 2);
        // The message is checked from both ends, because the reason between the brackets is known
        // for the first case only. The newline count then makes sure that SDL's own words do not
        // spread over more lines.
        const std::string start = "clinic: no display to open a window on (";
        const std::string end = "): run with --headless, or under xvfb-run\n";
        EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
        // Must stop the test when it fails: the subtraction in the next line would wrap around for
        // a shorter text, and substr would throw.
        ASSERT_GE(r.err.size(), end.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!c.reason.empty()) {
            EXPECT_EQ(r.err, start + c.reason + end);
        }
        EXPECT_EQ(r.out, "");
    }
    // This folder lies outside the one TestFile cleans up at the end of the process, so it is
    // removed here.
    fs::remove_all(runtime);
}

TEST(Program, PrefsFlagOpensThatFile) {
    // A damaged file is set aside with an error naming it: proof that the run used it.
    std::string prefs = TestFile(".prefs"), trace = TestFile(".jsonl");
    // Clears the preference file and whatever else starts with its name, such as an earlier
    // .damaged-1, so that the copy found below can only come from this run.
    for (const auto& f : fs::directory_iterator(fs::path(prefs).parent_path()))
        if (f.path().string().rfind(prefs, 0) == 0)
            fs::remove(f.path());
    WriteFile(prefs, "not a preference file\n");
    // Zero seconds is enough, since the file is opened even when no time is played. The damage is
    // reported on stderr but does not fail the run: the status stays 0.
    Result r = Clinic("--headless --seconds 0 --prefs " + prefs + " --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(prefs), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(prefs + ".damaged-1"), "not a preference file\n");
}

// A command line with the status and the exact stderr text it must give. Two tests below share it,
// and because the text is compared whole, an extra line fails them as well.
struct Failure {
    std::string args;
    int status;
    std::string message;  // the whole of stderr
};

TEST(Program, ProblemsGetOneLineAndTheirExitStatus) {
    std::string badScript = TestFile(".bad.script");
    // The first line is valid and the second is not, so the expected ":2:" shows that lines are
    // counted from 1 and that the good line is not blamed.
    WriteFile(badScript, "wait 0.1\njump Room/Tool\n");
    std::string missing = TestFile(".missing");
    // The name must not exist: it serves as an unreadable script and also as a folder that is not
    // there, in which no trace file can be made.
    fs::remove(missing);
    const Failure failures[] = {
        {"--seconds abc", 2,
         "clinic: --seconds expects a number of seconds from 0 to 1000000000, not \"abc\"\n"},
        {"--frobnicate", 2, "clinic: unknown flag --frobnicate (see --help)\n"},
        {"--headless --scene Scenes/Nowhere", 2,
         "clinic: --scene: no scene \"Scenes/Nowhere\" (the scenes are: Scenes/Demo)\n"},
        {"--headless --script " + missing, 2,
         "clinic: cannot read the script file " + missing + "\n"},
        {"--headless --trace " + missing + "/trace.jsonl", 2,
         "clinic: cannot write the trace file " + missing + "/trace.jsonl\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.args);
        Result r = Clinic(f.args);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.err, f.message);
    }
    // A bad script line is named by file and line.
    Result r = Clinic("--headless --script " + badScript);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("clinic: " + badScript + ":2: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// An output that could not be written whole fails the run (status 3) with a line naming it; the
// run itself goes on to its end.
TEST(Program, OutputsThatCouldNotBeWrittenEndTheRunWithThreeNamingThem) {
    std::string script = TestFile(".script"), missing = TestFile(".missing");
    fs::remove_all(missing);
    // The two screenshots fail in different ways: /dev/full opens but refuses the data, while the
    // other path has no folder to be created in. Both must be named, so the first failure may not
    // end the script.
    WriteFile(script,
              "wait 0.1\nscreenshot /dev/full\nscreenshot " + missing + "/shot.png\nwait 0.1\n");
    std::string trace = TestFile(".jsonl"), shot = TestFile(".png");
    WriteFile(TestFile(".limited.script"), "wait 0.5\nscreenshot " + shot + "\n");
    // Caps the files the program writes at 2000 bytes. Going past the cap raises SIGXFSZ, which
    // kills a process by default, so getting status 3 also shows that the program lives through
    // it.
    const std::string limit = "prlimit --fsize=2000";
    // The launcher goes in front of the program on the command line. In the last case sh receives
    // the program as $0 and its arguments as $@, and its own redirection replaces the one Clinic
    // set up for stdout, while stderr still reaches the .err file.
    struct Case {
        std::string args, launcher;
        std::vector<std::string> lines;  // on stderr, each in a line of its own
    } cases[] = {
        {"--headless --seconds 0.5 --trace /dev/full",
         "",
         {"clinic: could not write the trace file /dev/full (written only in part)"}},
        {"--headless --seconds 0.5 --frame-times /dev/full",
         "",
         {"clinic: could not write the frame-time file /dev/full (written only in part)"}},
        {"--headless --script " + script,
         "",
         {"clinic: could not write the screenshot /dev/full",
          "clinic: could not write the screenshot " + missing + "/shot.png"}},
        {"--headless --seconds 30 --trace " + trace,
         limit,
         {"clinic: could not write the trace file " + trace + " (written only in part)"}},
        {"--headless --size 1280x720 --script " + TestFile(".limited.script"),
         limit,
         {"clinic: could not write the screenshot " + shot}},
        {"--headless --dump-scene",
         "sh -c 'exec \"$0\" \"$@\" >/dev/full'",
         {"clinic: could not write the standard output"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher + " " + c.args);
        Result r = Clinic(c.args, {}, "", c.launcher);
        EXPECT_EQ(r.status, 3) << r.err;
        // Each expected line is searched for with its newline, so its end is fixed, but other
        // lines on stderr are allowed.
        for (const std::string& line : c.lines)
            EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
    }
    // Within the limit, the same runs write their files and end well.
    EXPECT_EQ(Clinic("--headless --seconds 0.5 --trace " + trace, {}, "", limit).status, 0);
}

TEST(Program, AnOutputNamingAnInputAndAScriptThatIsNoPlainFileAreRefusedWithTwo) {
    std::string script = TestFile(".script"), prefs = TestFile(".prefs");
    WriteFile(script, "wait 0.1\n");
    WriteFile(prefs, "");
    std::string fifo = TestFile(".fifo"), folder = TestFile(".folder");
    // mkfifo fails when the name already exists, so a left-over from an earlier run has to go
    // first.
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    // The second case reaches the script through an extra "." step, so comparing the two names as
    // text would miss that they are one file. The last three are scripts that could never be read
    // to an end in the normal way, or not at all.
    const Failure failures[] = {
        {"--headless --script " + script + " --trace " + script, 2,
         "clinic: --trace " + script + " names the same file as --script: choose another file\n"},
        {"--headless --script " + script + " --frame-times " +
             (fs::path(script).parent_path() / "." / fs::path(script).filename()).string(),
         2,
         "clinic: --frame-times " +
             (fs::path(script).parent_path() / "." / fs::path(script).filename()).string() +
             " names the same file as --script: choose another file\n"},
        {"--headless --prefs " + prefs + " --trace " + prefs, 2,
         "clinic: --trace " + prefs + " names the same file as --prefs: choose another file\n"},
        {"--headless --script " + folder, 2,
         "clinic: the script " + folder + " is not a plain file (a folder)\n"},
        {"--headless --script /dev/zero", 2,
         "clinic: the script /dev/zero is not a plain file (a device or a pipe)\n"},
        {"--headless --script " + fifo, 2,
         "clinic: the script " + fifo + " is not a plain file (a device or a pipe)\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.args);
        // Reading /dev/zero never ends, and opening a pipe without a writer blocks. With timeout a
        // program that tried would end with status 124 after a minute and fail the check, instead
        // of hanging the whole test run.
        Result r = Clinic(f.args, {}, "", "timeout 60");
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.err, f.message);
    }
    // Opening the script as an output would have emptied it, so the refusal has to come before any
    // output file is opened.
    EXPECT_EQ(ReadFile(script), "wait 0.1\n") << "the script is left as it was";
}

// A scene file is found by any name of it: with ".." steps, with ".." inside a name, and an
// index's own file named by a path starts as that index scene.
TEST(Program, ASceneFileIsFoundByAnyNameOfIt) {
    const std::string box = R"({"objects": [{"name": "Box"}]})";
    std::string assets = AssetRoot({{"scenes/index.json", R"({"scenes": [
                                         {"path": "Scenes/Room", "file": "scenes/Room.json"}]})"},
                                    {"scenes/Room.json", box}});
    // The two dots here are part of the file name, not a step to the parent folder, and must not
    // be treated as one.
    std::string dotted = TestFile(".my..stage.json");
    WriteFile(dotted, box);
    fs::path folder = fs::path(dotted).parent_path();
    // Goes up out of the folder and back into it by name, so this path leads to the same file as
    // dotted.
    std::string around = (folder / ".." / folder.filename() / fs::path(dotted).filename()).string();
    for (const std::string& scene : {dotted, around}) {
        Result r = Clinic("--dump-scene --scene " + scene, assets);
        EXPECT_EQ(r.status, 0) << scene << ": " << r.err;
        EXPECT_EQ(r.out, "Box\n") << scene;
    }
    std::string trace = TestFile(".jsonl");
    Result r = Clinic("--headless --seconds 0.1 --trace " + trace + " --scene " + assets +
                          "/scenes/../scenes/Room.json",
                      assets);
    EXPECT_EQ(r.status, 0) << r.err;
    // The event must carry the index's name for the scene. The search is case-sensitive, so the
    // "scenes/Room.json" of the path given on the command line cannot match "Scenes/Room" by
    // accident.
    EXPECT_EQ(CountEvents(ReadTrace(trace), "scene", "Scenes/Room"), 1u);
}

// Asking for help is no error: the text goes to stdout, stderr stays empty and the status is 0.
TEST(Program, HelpListsTheFlags) {
    Result r = Clinic("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--dump-scene"), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

}  // namespace
