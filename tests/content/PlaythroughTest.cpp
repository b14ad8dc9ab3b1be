// Plays the treatment scenes in the clinic program itself, headless, with the input scripts
// beside this file, and checks what the trace and the screenshots show. The scenes, their
// animations and the real game code meet only here.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef CLINIC_CONTENT_PICTURES
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 60.0;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This process's folder for the runs; it goes when the process ends, unless a test failed, so
// that the trace and the screenshots can be looked at.
fs::path ScratchFolder() {
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("clinic-content-" + std::to_string(getpid()));
        ~Folder() {
            std::error_code ec;
            if (testing::UnitTest::GetInstance()->Passed())
                fs::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

// One run of the program in a folder of its own, which receives the trace and the screenshots.
struct ProgramRun {
    int status = -1;
    std::string err;
    fs::path folder;
    std::vector<json> trace;
};

ProgramRun Play(const std::string& name, const std::string& args) {
    ProgramRun run;
    run.folder = ScratchFolder() / name;
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    std::string command = "cd '" + run.folder.string() + "' && '" + CLINIC_PROGRAM + "' " + args +
                          " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(run.folder / "err.txt");
    std::ifstream in(run.folder / "trace.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            run.trace.push_back(json::parse(line));
    return run;
}

// The run lasts as long as the script, or `seconds` when given. `ads` chooses the simulated advert
// network's behaviour ("fill", "nofill"...), none its default.
ProgramRun PlayScript(const std::string& scene, const std::string& script,
                      std::optional<double> seconds = std::nullopt, int seed = 1,
                      const std::string& ads = "") {
    std::string args = "--headless --seed " + std::to_string(seed) + " --size " +
                       std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --scene " +
                       scene + " --script '" + std::string(CLINIC_CONTENT_DIR) + "/" + script +
                       "' --trace trace.jsonl";
    if (seconds)
        args += " --seconds " + std::to_string(*seconds);
    if (!ads.empty())
        args += " --ads " + ads;
    std::string name = seed == 1 ? script : script + "-seed" + std::to_string(seed);
    return Play(ads.empty() ? name : name + "-" + ads, args);
}

// --- reading the trace ---------------------------------------------------------------------

using Events = std::vector<const json*>;

Events Select(const ProgramRun& run, const std::function<bool(const json&)>& keep) {
    Events out;
    for (const json& e : run.trace)
        if (keep(e))
            out.push_back(&e);
    return out;
}

// The log lines above info; a playthrough writes none.
Events Warnings(const ProgramRun& run) {
    return Select(run, [](const json& e) { return e["ev"] == "log" && e["level"] != "info"; });
}

// The state changes of an object's controller: of every layer, or of one.
Events Anims(const ProgramRun& run, const std::string& object, int layer = -1) {
    return Select(run, [&](const json& e) {
        return e["ev"] == "anim" && e["object"] == object && (layer < 0 || e["layer"] == layer);
    });
}

// The first event of a kind on an object whose `field` has `value`; nullptr when there is none.
const json* First(const ProgramRun& run, const std::string& ev, const std::string& object,
                  const std::string& field, const json& value) {
    for (const json& e : run.trace)
        if (e["ev"] == ev && e.value("object", "") == object && e.value(field, json()) == value)
            return &e;
    return nullptr;
}

std::vector<std::string> States(const Events& events) {
    std::vector<std::string> out;
    for (const json* e : events)
        out.push_back((*e)["state"].get<std::string>());
    return out;
}

// "op clip" of every sound that starts (one-shots and loops), in order.
std::vector<std::string> SoundStarts(const ProgramRun& run) {
    std::vector<std::string> out;
    for (const json& e : run.trace)
        if (e["ev"] == "sound" && e["op"] != "stop")
            out.push_back(e["op"].get<std::string>() + " " + e["clip"].get<std::string>());
    return out;
}

// True when `wanted` appears in `seen` in this order, other items allowed in between.
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& s : seen)
        if (next < wanted.size() && s == wanted[next])
            ++next;
    return next == wanted.size();
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

double TimeOf(const json* e) {
    return e ? (*e)["t"].get<double>() : -1;
}

// --- the Quenby stage ----------------------------------------------------------------------

const std::string kTools = "Canvas/ItemsHolder/Tray/Tools";
const std::string kMarks = "Canvas/ItemsHolder/Tray/DoneMarks/";
const std::string kGroups = "Canvas/PatientArea/Injuries/Groups/";
const std::string kBadges = "Canvas/Popups/BadgesPopup";
const std::string kPatient = "Canvas/PatientArea/CharacterHolder/Patient0/Body";

const std::string kContinue = kBadges + "/Frame/ContinueButton";

// Each time the badges popup opens, its continue control appears together with the medal's
// sound, 2 s after the popup opened, and goes when the popup closes; the popup stays open and the
// phase stays until a tap after that, and the medal lit is the one of the phase it opened in.
// `early` names the screenshot taken just before each opening's early tap (none: no early tap).
void ExpectContinueOnlyOnceTheMedalIsAwarded(const ProgramRun& run, const std::vector<int>& badges,
                                             const std::vector<std::string>& early) {
    Events opened = Select(run, [](const json& e) {
        return e["ev"] == "param" && e["object"] == kBadges && e["name"] == "IsOpen" &&
               e["value"] == 1;
    });
    Events closed = Select(run, [](const json& e) {
        return e["ev"] == "param" && e["object"] == kBadges && e["name"] == "IsOpen" &&
               e["value"] == 0;
    });
    Events shown =
        Select(run, [](const json& e) { return e["ev"] == "active" && e["object"] == kContinue; });
    Events earned =
        Select(run, [](const json& e) { return e["ev"] == "sound" && e["clip"] == "BadgeEarned"; });
    Events counter = Select(run, [](const json& e) {
        return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
    });
    ASSERT_EQ(opened.size(), badges.size());
    ASSERT_EQ(closed.size(), badges.size());
    ASSERT_EQ(earned.size(), badges.size());
    ASSERT_EQ(shown.size(), 2 * badges.size()) << "shown and hidden once per opening";
    for (size_t i = 0; i < badges.size(); ++i) {
        SCOPED_TRACE("badge " + std::to_string(badges[i]));
        const double o = TimeOf(opened[i]), c = TimeOf(closed[i]);
        if (i < early.size()) {
            const json* tap = First(run, "screenshot", "", "file", early[i]);
            EXPECT_NEAR(TimeOf(tap) - o, 0.5, 0.05) << "the early tap comes half a second in";
        }

        const json& on = *shown[2 * i];
        const json& off = *shown[2 * i + 1];
        EXPECT_EQ(on["value"], true);
        EXPECT_NEAR(TimeOf(&on), o + 2, kFrame * 1.5);
        EXPECT_EQ(on["frame"], (*earned[i])["frame"]) << "with the medal's sound";
        EXPECT_EQ(off["value"], false);
        EXPECT_EQ(TimeOf(&off), c) << "hidden as the popup closes";

        // Nothing moved before the control was there: the phase changes with the close.
        EXPECT_GT(c, TimeOf(&on));
        auto next = std::find_if(counter.begin(), counter.end(),
                                 [&](const json* e) { return TimeOf(e) > o; });
        ASSERT_NE(next, counter.end());
        EXPECT_EQ(TimeOf(*next), c);

        const std::string badge = kBadges + "/Frame/Badges/Badge" + std::to_string(badges[i]);
        EXPECT_NEAR(TimeOf(First(run, "active", badge + "/Sparkles", "value", true)), o + 1,
                    kFrame * 1.5);
    }
    for (int b = 0; b < 7; ++b) {
        const bool lit = !Anims(run, kBadges + "/Frame/Badges/Badge" + std::to_string(b)).empty();
        EXPECT_EQ(lit, std::find(badges.begin(), badges.end(), b) != badges.end()) << "badge " << b;
    }
}

class QuenbyPlaythrough : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _run = new ProgramRun(PlayScript("Scenes/Quenby/MainStage", "QuenbyStagePlaythrough.txt"));
    }
    static void TearDownTestSuite() {
        delete _run;
        _run = nullptr;
    }
    const ProgramRun& R() const { return *_run; }

private:
    static inline ProgramRun* _run = nullptr;
};

TEST_F(QuenbyPlaythrough, RunsTheWholeScriptWithoutAWarning) {
    ASSERT_EQ(R().status, 0) << R().err;
    ASSERT_FALSE(R().trace.empty());
    EXPECT_EQ(R().trace.front()["ev"], "scene");
    EXPECT_EQ(R().trace.front()["path"], "Scenes/Quenby/MainStage");
    for (const json* e : Warnings(R()))
        ADD_FAILURE() << e->dump();
    EXPECT_EQ(Select(R(), [](const json& e) { return e["ev"] == "screenshot"; }).size(), 4u);

    // The patient blinks every 4 s for the whole run, the phase that holds her still included.
    Events closed = Select(R(), [](const json& e) {
        return e["ev"] == "active" && e["object"] == kPatient + "/Blink/Lids" && e["value"] == true;
    });
    ASSERT_GT(closed.size(), 10u);
    for (size_t i = 1; i < closed.size(); ++i)
        EXPECT_NEAR(TimeOf(closed[i]) - TimeOf(closed[i - 1]), 4, kFrame * 1.5);
}

TEST_F(QuenbyPlaythrough, EachToolOfPhaseZeroHealsWithItsSoundsAndIsMarkedDone) {
    std::vector<std::string> sounds = SoundStarts(R());
    EXPECT_TRUE(InOrder(
        sounds, {"loop EyeDrops", "once SmallParticle", "loop EyeDrops", "once SmallParticle",
                 "once IceMelting", "once SmallParticle", "once CottonWool", "once SmallParticle",
                 "once CottonWool", "once SmallParticle", "once PopupArrive", "once BadgeEarned",
                 "once PopupDepart"}))
        << Join(sounds);

    // The drops' loop stops before the heal's one-shot, in the same frame.
    const json* heal = nullptr;
    for (const json& e : R().trace)
        if (e["ev"] == "sound" && e["clip"] == "SmallParticle") {
            heal = &e;
            break;
        }
    ASSERT_TRUE(heal);
    auto stop = std::find_if(R().trace.begin(), R().trace.end(),
                             [](const json& e) { return e["ev"] == "sound" && e["op"] == "stop"; });
    ASSERT_NE(stop, R().trace.end());
    EXPECT_LE((*stop)["frame"].get<int>(), (*heal)["frame"].get<int>());

    // Each healed injury goes a second after its particles; the marks pop in tool order, and
    // all four before the badges popup opens.
    for (const char* injury : {"RedEyeLeft", "RedEyeRight", "Bump", "Dirt", "Dust"})
        EXPECT_TRUE(Select(R(),
                           [&](const json& e) {
                               return e["ev"] == "destroy" &&
                                      e["object"] == kGroups + "Group1/" + injury;
                           })
                        .size() == 1)
            << injury;
    double opened = TimeOf(First(R(), "param", kBadges, "name", "IsOpen"));
    double last = 0;
    for (const char* tool : {"EyeDrops", "Ice", "Towel", "TweezersWithCottonWool"}) {
        Events done = Anims(R(), kMarks + tool + "Done");
        ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"}) << tool;
        double t = TimeOf(done.front());
        EXPECT_GT(t, last) << tool;
        EXPECT_LE(t, opened + 1e-6) << tool;
        last = t;
    }
}

TEST_F(QuenbyPlaythrough, TheFourthOperationOpensTheBadgesAndBadgeZeroIsAwarded) {
    double opened = TimeOf(First(R(), "param", kBadges, "name", "IsOpen"));
    double fourth = TimeOf(Anims(R(), kMarks + "TweezersWithCottonWoolDone").front());
    ASSERT_GT(opened, 0);
    EXPECT_NEAR(opened, fourth, kFrame / 2) << "the popup opens as the last tool is counted";

    // The medal springs up 1 s later and the sound follows after another second.
    const json* sparkles =
        First(R(), "active", kBadges + "/Frame/Badges/Badge0/Sparkles", "value", true);
    EXPECT_NEAR(TimeOf(sparkles), opened + 1, kFrame * 1.5);
    EXPECT_EQ(States(Anims(R(), kBadges + "/Frame/Badges/Badge0")),
              std::vector<std::string>{"Shine"});
    const json* earned = nullptr;
    for (const json& e : R().trace)
        if (e["ev"] == "sound" && e["clip"] == "BadgeEarned")
            earned = &e;
    EXPECT_NEAR(TimeOf(earned), opened + 2, kFrame * 1.5);
    for (int i = 1; i < 7; ++i)
        EXPECT_TRUE(Anims(R(), kBadges + "/Frame/Badges/Badge" + std::to_string(i)).empty()) << i;

    // The phase waits for the player: "Counter" moves only with the continue tap.
    const json* counter = First(R(), "param", kTools, "name", "Counter");
    EXPECT_GT(TimeOf(counter), TimeOf(earned));
    EXPECT_EQ(TimeOf(counter), TimeOf(First(R(), "param", kBadges, "value", 0)));
}

TEST_F(QuenbyPlaythrough, TheBadgesContinueComesOnlyWithTheMedalAndAnEarlyTapDoesNothing) {
    ExpectContinueOnlyOnceTheMedalIsAwarded(R(), {0}, {"badge_early.png"});
}

TEST_F(QuenbyPlaythrough, ContinueAndTheKeyWalkThePhasesThroughTrayPagesPatientAndInjuries) {
    Events counter = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
    });
    ASSERT_EQ(counter.size(), 7u);
    std::map<int, double> entered;  // phase -> time "Counter" took it
    for (size_t i = 0; i < counter.size(); ++i) {
        EXPECT_EQ((*counter[i])["value"], static_cast<int>(i) + 1);
        entered[static_cast<int>(i) + 1] = TimeOf(counter[i]);
    }
    EXPECT_EQ(
        States(Anims(R(), kTools)),
        (std::vector<std::string>{"Page1", "Page2", "Page3", "Page4", "Page5", "Page6", "Page7"}));
    EXPECT_EQ(States(Anims(R(), kPatient, 0)),
              (std::vector<std::string>{"CharacterEZoom1", "CharacterEZoom2",
                                        "CharacterEZoom2Reverse", "CharacterENormalIdle"}));
    EXPECT_EQ(
        States(Anims(R(), "Canvas/PatientArea/CharacterHolder")),
        (std::vector<std::string>{"CharacterZoomAnimation", "CharacterZoomAnimationReverse"}));

    // What entering each phase does, 0.5 s after "Counter" changed (the groups 1.3 s later).
    struct Expect {
        int phase;
        std::string ev, object, field;
        json value;
        double after;
    };
    const Expect table[] = {
        {1, "active", kGroups + "Group1", "value", false, 0.5},
        {1, "active", kGroups + "Group2", "value", true, 1.8},
        {1, "anim", kPatient, "state", "CharacterEZoom2", 0.5},
        {3, "active", kGroups + "Group2", "value", false, 0.5},
        {3, "active", kGroups + "Group3", "value", true, 1.8},
        {4, "param", "Canvas/Popups/ColorTestPopup", "value", 1, 0.5},
        {6, "param", "Canvas/Popups/ColorNumbersPopup", "value", 1, 0.5},
        {6, "anim", "Canvas/PatientArea/CharacterHolder", "state", "CharacterZoomAnimationReverse",
         0.5},
        {7, "active", "Canvas/NextPatientButton", "value", true, 0.5},
    };
    for (const Expect& x : table) {
        const json* e = First(R(), x.ev, x.object, x.field, x.value);
        ASSERT_TRUE(e) << x.object << " " << x.value;
        EXPECT_NEAR(TimeOf(e), entered[x.phase] + x.after, kFrame * 1.5) << x.object;
    }
    // Each phase change hides the done marks of the last one.
    EXPECT_EQ(TimeOf(First(R(), "active", kMarks + "EyeDropsDone", "value", false)), entered[1]);
}

TEST_F(QuenbyPlaythrough, TheSyringeInjectsEachSpotWhileTheStageIsLockedAndCountsOnce) {
    double last = 0;
    for (const char* spot : {"InjectionSpotLeft", "InjectionSpotRight"}) {
        const std::string path = kGroups + "Group2/" + spot;
        Events inject = Anims(R(), path + "/Picture");
        ASSERT_EQ(States(inject), std::vector<std::string>{"InjectionPlaceActive"}) << spot;
        double start = TimeOf(inject.front());
        EXPECT_GT(start, last);
        EXPECT_NEAR(TimeOf(First(R(), "active", path, "value", false)), start + 4.3, kFrame * 1.5)
            << spot;
        last = start;
    }
    Events done = Anims(R(), kMarks + "SyringeDone");
    ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"});
    EXPECT_GT(TimeOf(done.front()), last + 4.3);
    // The settings are away for each whole injection.
    Events settings = Select(R(), [](const json& e) {
        return e["ev"] == "active" && e["object"] == "Canvas/SettingsHolder";
    });
    ASSERT_EQ(settings.size(), 4u);
    for (size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ((*settings[i])["value"], i % 2 == 1);
    EXPECT_NEAR(TimeOf(settings[1]) - TimeOf(settings[0]), 4.3, kFrame * 1.5);
}

// --- Quenby phase 1 by hand ------------------------------------------------------------------

const std::string kPopups = "Canvas/Popups/";
const std::string kGroup2 = kGroups + "Group2/";

// Phase 0 as above, then the four operations of phase 1 to the second badge, with no video to
// show (and once with one, below).
class QuenbyPhase1 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _run = new ProgramRun(
            PlayScript("Scenes/Quenby/MainStage", "QuenbyPhase1Playthrough.txt", 150, 1, "nofill"));
    }
    static void TearDownTestSuite() {
        delete _run;
        _run = nullptr;
    }
    const ProgramRun& R() const { return *_run; }
    // Times of the events that set "IsOpen" of a popup to `open`.
    std::vector<double> Openings(const std::string& popup, bool open = true) const {
        std::vector<double> out;
        for (const json* e : Select(R(), [&](const json& e) {
                 return e["ev"] == "param" && e["object"] == kPopups + popup &&
                        e["name"] == "IsOpen" && e["value"] == (open ? 1 : 0);
             }))
            out.push_back(TimeOf(e));
        return out;
    }
    size_t Count(const std::string& clip) const {
        return Select(R(),
                      [&](const json& e) {
                          return e["ev"] == "sound" && e["clip"] == clip && e["op"] == "once";
                      })
            .size();
    }

private:
    static inline ProgramRun* _run = nullptr;
};

TEST_F(QuenbyPhase1, PlaysToTheSecondBadgeAndContinuesWithoutAWarning) {
    ASSERT_EQ(R().status, 0) << R().err;
    for (const json* e :
         Select(R(), [](const json& e) { return e["ev"] == "log" && e["level"] != "info"; }))
        ADD_FAILURE() << e->dump();
    // Each tool of phase 1 is marked done once, the glass, the needle and the plaster in turn.
    double last = 0;
    for (const char* tool : {"SyringeDone", "MagnifyingGlassDone", "NeedleDone", "PlasterDone"}) {
        Events done = Anims(R(), kMarks + tool);
        ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"}) << tool;
        EXPECT_GT(TimeOf(done.front()), last) << tool;
        last = TimeOf(done.front());
    }
    // Two badges, the second as the plaster, the fourth operation, is counted.
    std::vector<double> badges = Openings("BadgesPopup");
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_NEAR(badges[1], last, kFrame / 2);
    EXPECT_EQ(States(Anims(R(), kBadges + "/Frame/Badges/Badge1")),
              std::vector<std::string>{"Shine"});
    EXPECT_EQ(Count("BadgeEarned"), 2u);
    Events counter = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
    });
    ASSERT_EQ(counter.size(), 2u);
    EXPECT_EQ((*counter[1])["value"], 2);
    EXPECT_GT(TimeOf(counter[1]), badges[1] + 2);
}

TEST_F(QuenbyPhase1, EachEyeIsCleanedInItsOwnPopupAndTheGlassFinishesAfterTheSecond) {
    std::vector<double> left = Openings("BacteriaPopupLeft"),
                        right = Openings("BacteriaPopupRight");
    // Gliding home from the left eye the glass passes over the right one while the left popup is
    // open: no second popup opens over it.
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    std::vector<double> leftClosed = Openings("BacteriaPopupLeft", false),
                        rightClosed = Openings("BacteriaPopupRight", false);
    ASSERT_EQ(leftClosed.size(), 1u);
    ASSERT_EQ(rightClosed.size(), 1u);
    EXPECT_GT(right[0], leftClosed[0]);

    for (const std::string side : {"Left", "Right"}) {
        SCOPED_TRACE(side);
        const std::string popup = kPopups + "BacteriaPopup" + side;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(
                States(Anims(R(), popup + "/Bacterias/Bacteria" + std::to_string(i) + "/Picture")),
                std::vector<std::string>{"ExplosionAnimation"});
        for (const char* spot : {"LaserSpot0", "LaserSpot1", "SprinkleSpot0", "SprinkleSpot1"})
            EXPECT_TRUE(
                First(R(), "destroy", popup + "/Spots/" + spot, "object", popup + "/Spots/" + spot))
                << spot;
        // The three operations of the popup, the last of them 4.5 s before it closes itself.
        double third = 0;
        for (const char* mark : {"BacteriaDone", "LaserDone", "SprinkleDone"}) {
            Events done = Anims(R(), popup + "/DoneMarks/" + mark);
            ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"}) << mark;
            third = std::max(third, TimeOf(done.front()));
        }
        const double closed = side == "Left" ? leftClosed[0] : rightClosed[0];
        EXPECT_NEAR(closed - third, 4.5, kFrame * 1.5);
    }
    // A finished laser or sprinkler counts for its popup only: the stage's badge waits for the
    // plaster, and the glass is done only after the second eye.
    Events glass = Anims(R(), kMarks + "MagnifyingGlassDone");
    ASSERT_EQ(glass.size(), 1u);
    EXPECT_NEAR(TimeOf(glass.front()), rightClosed[0] + 0.5, kFrame * 1.5);
    EXPECT_GT(Openings("BadgesPopup").back(), TimeOf(Anims(R(), kMarks + "NeedleDone").front()));
    EXPECT_EQ(Count("LaserSound"), 4u) << "one beam per spot";
    EXPECT_EQ(Count("BigParticle"), 3u) << "two eyes and the sewing";
}

TEST_F(QuenbyPhase1, OnlyAnEntryThenAnExitSewsAndTheWoundMovesThroughItsThreeStates) {
    std::vector<double> opened = Openings("SewingPopup");
    ASSERT_EQ(opened.size(), 1u);
    // The stroke through an exit and then an entry sewed nothing: three stitches, the first
    // after that stroke (1 s) and the next stroke's start.
    EXPECT_EQ(States(Anims(R(), kPopups + "SewingPopup/Wound")),
              (std::vector<std::string>{"EmptyWound", "FirstStich", "SecondStich", "ThirdStich",
                                        "EmptyWound"}));
    EXPECT_EQ(Count("WoundSewed"), 3u);
    const json* first = First(R(), "anim", kPopups + "SewingPopup/Wound", "state", "FirstStich");
    EXPECT_GT(TimeOf(first), opened[0] + 1.3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(States(Anims(R(), kPopups + "SewingPopup/Threads/Thread" + std::to_string(i))),
                  (std::vector<std::string>{"EmptyThread", "Stiched", "EmptyThread"}))
            << i;
    // The cut on the patient is sewn with the third stitch; the popup closes 3 s later and
    // starts clean.
    const json* third = First(R(), "anim", kPopups + "SewingPopup/Wound", "state", "ThirdStich");
    EXPECT_EQ(TimeOf(First(R(), "active", kGroup2 + "Cut/Holder/Sewn", "value", true)),
              TimeOf(third));
    EXPECT_NEAR(Openings("SewingPopup", false).at(0), TimeOf(third) + 3, kFrame * 1.5);
    // Before it was sewn the plaster on the cut made the needle blink, and opened nothing.
    const json* blink = First(R(), "anim", kTools + "/Needle/Picture", "state", "ItemBlinking");
    ASSERT_TRUE(blink);
    EXPECT_LT(TimeOf(blink), opened[0]);
    EXPECT_GT(Openings("PlasterPopup").at(0), TimeOf(third));
}

TEST_F(QuenbyPhase1, ALockedPlasterOffersAVideoAndAnUnlockedOneCoversTheCut) {
    std::vector<double> picker = Openings("PlasterPopup");
    ASSERT_EQ(picker.size(), 1u);
    std::vector<double> offer = Openings("WatchAdPlasterPopup");
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_GT(offer[0], picker[0]);
    // No video to show: the notice opens over the picker, the lock stays, nothing is stored.
    std::vector<double> notice = Openings("VideoNotAvailablePopup");
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0], Openings("WatchAdPlasterPopup", false).at(0));
    const std::string locked = kPopups + "PlasterPopup/Content/Plasters/Plaster4/LockImage";
    EXPECT_FALSE(First(R(), "active", locked, "value", false));
    EXPECT_TRUE(Select(R(), [](const json& e) { return e["ev"] == "prefs"; }).empty());

    // The unlocked plaster: the picker closes (once), "CutActive", the clock, and the cut goes
    // 4.9 s after the pick with its particles.
    std::vector<double> pickerClosed = Openings("PlasterPopup", false);
    ASSERT_EQ(pickerClosed.size(), 1u);
    const json* patch = First(R(), "anim", kGroup2 + "Cut/Holder", "state", "CutActive");
    EXPECT_EQ(TimeOf(patch), pickerClosed[0]);
    EXPECT_NEAR(TimeOf(First(R(), "anim", "Canvas/ClockTimer/Clock", "state", "SmallClockActive")),
                TimeOf(patch) + 1, kFrame * 1.5);
    EXPECT_NEAR(
        TimeOf(First(R(), "destroy", kGroup2 + "Cut/Holder", "object", kGroup2 + "Cut/Holder")),
        TimeOf(patch) + 4.9, kFrame * 1.5);
    EXPECT_TRUE(First(R(), "destroy", kGroup2 + "Cut", "object", kGroup2 + "Cut"));
}

// With a video to show, watching it unlocks the locked plaster for good.
TEST(QuenbyPhase1Video, AWatchedVideoUnlocksTheLockedPlasterAndStoresIt) {
    ProgramRun run =
        PlayScript("Scenes/Quenby/MainStage", "QuenbyPhase1Playthrough.txt", 150, 1, "fill");
    ASSERT_EQ(run.status, 0) << run.err;
    const bool rewarded =
        !Select(run, [](const json& e) {
             return e["ev"] == "ad" && e["kind"] == "rewarded" && e["op"] == "reward";
         }).empty();
    ASSERT_TRUE(rewarded) << "the simulated network filled no rewarded video";
    EXPECT_TRUE(First(run, "active", kPopups + "PlasterPopup/Content/Plasters/Plaster4/LockImage",
                      "value", false));
    EXPECT_FALSE(Select(run, [](const json& e) {
                     return e["ev"] == "prefs" && e["key"] == "QuenbyUnlockedPlasterIndexes";
                 }).empty());
    EXPECT_FALSE(First(run, "param", kPopups + "VideoNotAvailablePopup", "value", 1));
}

// --- Quenby phases 4 to 6 by pointer only -------------------------------------------------

const std::string kColorTest = "Canvas/Popups/ColorTestPopup";
const std::string kColorNumbers = "Canvas/Popups/ColorNumbersPopup";
const std::string kSightTest = "Canvas/Popups/VisualAcuityPopup";

// The answers and the glasses are drawn at random; the script finds them whatever the seed.
class QuenbyPhases4to6 : public testing::TestWithParam<int> {
protected:
    static const ProgramRun& R() {
        static std::map<int, ProgramRun> runs;
        auto it = runs.find(GetParam());
        if (it == runs.end())
            it = runs.emplace(GetParam(),
                              PlayScript("Scenes/Quenby/MainStage",
                                         "QuenbyPhases4to6Playthrough.txt", 150, GetParam()))
                     .first;
        return it->second;
    }
    // The time the tray took each phase ("Counter").
    static std::map<int, double> Entered() {
        std::map<int, double> entered;
        for (const json* e : Select(R(), [](const json& e) {
                 return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
             }))
            entered[(*e)["value"].get<int>()] = TimeOf(e);
        return entered;
    }
    // The sounds started (one-shots) between two times, in order.
    static std::vector<std::string> SoundsBetween(double from, double to) {
        std::vector<std::string> out;
        for (const json& e : R().trace)
            if (e["ev"] == "sound" && e["op"] == "once" && e["t"] >= from && e["t"] < to)
                out.push_back(e["clip"].get<std::string>());
        return out;
    }
    static const json* Sound(const std::string& clip, double from) {
        for (const json& e : R().trace)
            if (e["ev"] == "sound" && e["op"] == "once" && e["clip"] == clip && e["t"] >= from)
                return &e;
        return nullptr;
    }
    static size_t Count(const std::vector<std::string>& seen, const std::string& item) {
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), item));
    }
};

INSTANTIATE_TEST_SUITE_P(Seeds, QuenbyPhases4to6, testing::Values(1, 7));

TEST_P(QuenbyPhases4to6, ReachesTheNextPatientButtonWithoutAWarning) {
    ASSERT_EQ(R().status, 0) << R().err;
    for (const json* e :
         Select(R(), [](const json& e) { return e["ev"] == "log" && e["level"] != "info"; }))
        ADD_FAILURE() << e->dump();
    std::map<int, double> entered = Entered();
    ASSERT_EQ(entered.size(), 7u);
    const json* shown = First(R(), "active", "Canvas/NextPatientButton", "value", true);
    EXPECT_NEAR(TimeOf(shown), entered[7] + 0.5, kFrame * 1.5);

    // One operation per mini-game: each phase earns its badge once, and no other badge shines.
    Events opened = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kBadges && e["name"] == "IsOpen" &&
               e["value"] == 1;
    });
    ASSERT_EQ(opened.size(), 3u);
    for (int phase = 4; phase <= 6; ++phase) {
        EXPECT_GT(TimeOf(opened[phase - 4]), entered[phase]) << phase;
        EXPECT_LT(TimeOf(opened[phase - 4]), entered[phase + 1]) << phase;
    }
    EXPECT_EQ(Count(SoundsBetween(0, 1e9), "BadgeEarned"), 3u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(States(Anims(R(), kBadges + "/Frame/Badges/Badge" + std::to_string(i))).size(),
                  i >= 4 ? 1u : 0u)
            << i;
}

// Three badges in a row, each earned by pointer: the control comes late at every opening.
TEST_P(QuenbyPhases4to6, EachBadgesOpeningShowsTheContinueOnlyWithItsMedal) {
    ExpectContinueOnlyOnceTheMedalIsAwarded(R(), {4, 5, 6}, {});
}

TEST_P(QuenbyPhases4to6, TheColourTestCelebratesFirstAndClosesThreeSecondsLater) {
    std::map<int, double> entered = Entered();
    std::vector<std::string> sounds = SoundsBetween(entered[4], entered[5]);
    EXPECT_EQ(Count(sounds, "MiniGameCorrect"), 4u) << Join(sounds);
    EXPECT_EQ(States(Select(R(),
                            [](const json& e) {
                                return e["ev"] == "anim" && e["state"] == "CorrectAnswer" &&
                                       e["object"].get<std::string>().rfind(kColorTest, 0) == 0;
                            }))
                  .size(),
              4u);
    const json* celebration = Sound("BigParticle", entered[4]);
    const json* close = Sound("PopupDepart", entered[4]);
    ASSERT_TRUE(celebration && close);
    EXPECT_NEAR(TimeOf(close), TimeOf(celebration) + 3, kFrame * 1.5);
    EXPECT_EQ(TimeOf(First(R(), "param", kColorTest, "value", 0)), TimeOf(close));
    // Seed 1's plates make the presses in turn meet wrong answers too.
    if (GetParam() == 1) {
        EXPECT_GE(Count(sounds, "MiniGameWrong"), 1u);
    }
}

TEST_P(QuenbyPhases4to6, TheColourNumbersCloseFirstAndCountThreeSecondsLater) {
    std::map<int, double> entered = Entered();
    std::vector<std::string> sounds = SoundsBetween(entered[6], entered[7]);
    EXPECT_EQ(Count(sounds, "MiniGameCorrect"), 3u) << Join(sounds);
    // After the badge popup's own close, in the frame phase 6 began.
    const json* close = Sound("PopupDepart", entered[6] + kFrame / 2);
    const json* celebration = Sound("BigParticle", entered[6]);
    ASSERT_TRUE(celebration && close);
    EXPECT_EQ(TimeOf(close), TimeOf(celebration)) << "closed in the same frame";
    EXPECT_LT(close - &R().trace.front(), celebration - &R().trace.front()) << "close first";
    const json* badge = nullptr;
    for (const json* e : Select(R(), [](const json& e) {
             return e["ev"] == "param" && e["object"] == kBadges && e["value"] == 1;
         }))
        badge = e;  // the last badge popup
    EXPECT_NEAR(TimeOf(badge), TimeOf(celebration) + 3, kFrame * 1.5);
}

TEST_P(QuenbyPhases4to6, TheSightTestMarksAWrongGlassAndEndsWithTheTesterDone) {
    std::map<int, double> entered = Entered();
    std::vector<std::string> sounds = SoundsBetween(entered[5], entered[6]);
    // The tester parks without a sound; the popup opens a second later.
    const json* working =
        First(R(), "anim", kTools + "/VisualAcuityTester/Picture", "state", "RendgenActive");
    const json* open = First(R(), "param", kSightTest, "value", 1);
    ASSERT_TRUE(working && open);
    EXPECT_NEAR(TimeOf(open), TimeOf(working) + 1, kFrame * 1.5);
    EXPECT_EQ(SoundsBetween(TimeOf(working), TimeOf(open)), std::vector<std::string>{});

    // The second glass, tried first, is always wrong: its line, its sound and its state.
    const json* wrong = First(R(), "log", "", "text", "Wrong item");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(TimeOf(Sound("MiniGameWrong", entered[5])), TimeOf(wrong));
    const json* shake = First(R(), "anim", kSightTest + "/Frame", "state", "WrongItem");
    ASSERT_TRUE(shake);
    EXPECT_EQ((*shake)["layer"], 1);
    EXPECT_EQ(TimeOf(shake), TimeOf(wrong));

    // The first right glass sounds, the last one only celebrates; "Counter" shows both.
    EXPECT_EQ(Count(sounds, "MiniGameCorrect"), 1u) << Join(sounds);
    Events counter = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kSightTest + "/Frame" && e["name"] == "Counter";
    });
    ASSERT_EQ(counter.size(), 2u);
    const json* celebration = Sound("BigParticle", entered[5]);
    EXPECT_EQ(TimeOf(counter[1]), TimeOf(celebration));
    const json* closed = First(R(), "param", kSightTest, "value", 0);
    EXPECT_NEAR(TimeOf(closed), TimeOf(celebration) + 3, kFrame * 1.5);
    Events done = Anims(R(), kMarks + "VisualAcuityTesterDone");
    ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"});
    EXPECT_NEAR(TimeOf(done.front()), TimeOf(closed) + 0.5, kFrame * 1.5);
}

// --- Quenby phases 2 and 3 by pointer: the X-ray's bone puzzle and the eye calibration -----

const std::string kBonePuzzle = "Canvas/Popups/BonePuzzlePopup";
const std::string kCalibration = "Canvas/Popups/EyeCalibrationPopup";

class QuenbyPhases2And3 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _run = new ProgramRun(
            PlayScript("Scenes/Quenby/MainStage", "QuenbyPhases2and3Playthrough.txt", 70));
    }
    static void TearDownTestSuite() {
        delete _run;
        _run = nullptr;
    }
    const ProgramRun& R() const { return *_run; }
    // The sounds that start between two times, in order.
    std::vector<std::string> SoundsBetween(double from, double to) const {
        std::vector<std::string> out;
        for (const json& e : R().trace)
            if (e["ev"] == "sound" && e["op"] != "stop" && TimeOf(&e) >= from - 1e-6 &&
                TimeOf(&e) <= to + 1e-6)
                out.push_back(e["clip"].get<std::string>());
        return out;
    }
    // The times a popup's "IsOpen" took `value`.
    std::vector<double> Toggles(const std::string& popup, int value) const {
        std::vector<double> out;
        for (const json* e : Select(R(), [&](const json& e) {
                 return e["ev"] == "param" && e["object"] == popup && e["name"] == "IsOpen" &&
                        e["value"] == value;
             }))
            out.push_back(TimeOf(e));
        return out;
    }

private:
    static inline ProgramRun* _run = nullptr;
};

TEST_F(QuenbyPhases2And3, RunsToTheBadgeOfPhaseThreeWithoutAWarning) {
    ASSERT_EQ(R().status, 0) << R().err;
    for (const json* e :
         Select(R(), [](const json& e) { return e["ev"] == "log" && e["level"] != "info"; }))
        ADD_FAILURE() << e->dump();
    EXPECT_EQ(Select(R(), [](const json& e) { return e["ev"] == "screenshot"; }).size(), 4u);
    // Two phases by key, the third by the badge's continue; badges 2 and 3 are awarded.
    Events counter = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
    });
    ASSERT_EQ(counter.size(), 3u);
    EXPECT_EQ((*counter[2])["value"], 3);
    for (int badge : {2, 3})
        EXPECT_EQ(States(Anims(R(), kBadges + "/Frame/Badges/Badge" + std::to_string(badge))),
                  std::vector<std::string>{"Shine"})
            << badge;
    EXPECT_EQ(Toggles(kBadges, 1).size(), 2u) << "one operation for each mini-game";
}

TEST_F(QuenbyPhases2And3, TheXRayOpensThePuzzleTwiceAndIsDoneOnlyAfterTheSolvedOne) {
    const std::string xray = kTools + "/XRay/Picture";
    EXPECT_EQ(States(Anims(R(), xray)),
              (std::vector<std::string>{"RendgenActive", "RendgenActiveReverse", "RendgenActive",
                                        "RendgenActiveReverse"}));
    std::vector<double> opened = Toggles(kBonePuzzle, 1), closed = Toggles(kBonePuzzle, 0);
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_EQ(closed.size(), 2u);
    Events working = Anims(R(), xray);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(opened[i], TimeOf(working[2 * i]) + 2, kFrame * 1.5) << "2 s of X-ray";

    // The first opening: a bone on a wrong place is silent, one bone placed, closed half done.
    EXPECT_EQ(SoundsBetween(opened[0], closed[0]),
              (std::vector<std::string>{"PopupArrive", "BoneMatchedSound", "PopupDepart"}))
        << Join(SoundsBetween(opened[0], closed[0]));
    Events done = Anims(R(), kMarks + "XRayDone");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_GT(TimeOf(done.front()), closed[1]) << "no done mark after the half-done puzzle";

    // The second: every bone again (the reset put the first back), the celebration with the
    // last, the mended bone on the X-ray's icon; done 1.2 s after the close.
    std::vector<std::string> second = SoundsBetween(opened[1], closed[1]);
    EXPECT_EQ(std::count(second.begin(), second.end(), "BoneMatchedSound"), 4) << Join(second);
    EXPECT_TRUE(InOrder(second, {"BoneMatchedSound", "BoneMatchedSound", "BoneMatchedSound",
                                 "BoneMatchedSound", "BigParticle"}));
    const json* mended =
        First(R(), "active", xray + "/Icon/Screen/Bones/Mended/Holder/MendedBone", "value", true);
    ASSERT_TRUE(mended);
    EXPECT_GT(TimeOf(mended), opened[1]);
    EXPECT_LT(TimeOf(mended), closed[1] - 2 + 1e-6) << "shown before the 2 s celebration";
    EXPECT_NEAR(TimeOf(done.front()), closed[1] + 1.2, kFrame * 1.5);
    EXPECT_NEAR(Toggles(kBadges, 1)[0], TimeOf(done.front()), kFrame / 2);
}

TEST_F(QuenbyPhases2And3, TheCalibrationIgnoresAShotWhileTheAimIsStoppedAndSwitchesAxis) {
    std::vector<double> opened = Toggles(kCalibration, 1), closed = Toggles(kCalibration, 0);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(closed.size(), 1u);
    const json* working =
        First(R(), "anim", kTools + "/Calibrator/Picture", "state", "RendgenActive");
    EXPECT_NEAR(opened[0], TimeOf(working) + 1, kFrame * 1.5);

    // Six shots: a miss, four hits and one fired during a hit's pause, which makes no sound.
    std::vector<std::string> shots;
    for (const std::string& s : SoundsBetween(opened[0], closed[0]))
        if (s.rfind("MiniGame", 0) == 0)
            shots.push_back(s);
    EXPECT_EQ(shots,
              (std::vector<std::string>{"MiniGameWrong", "MiniGameCorrect", "MiniGameCorrect",
                                        "MiniGameCorrect", "MiniGameCorrect"}));
    Events hits = Select(
        R(), [](const json& e) { return e["ev"] == "sound" && e["clip"] == "MiniGameCorrect"; });
    ASSERT_EQ(hits.size(), 4u);

    // The switch 0.9 s after the second hit: the vertical targets and the aim's vertical look.
    const std::string targets = kCalibration + "/Frame/Targets/";
    for (const char* y : {"TargetY0", "TargetY1"})
        EXPECT_NEAR(TimeOf(First(R(), "active", targets + y, "value", true)), TimeOf(hits[1]) + 0.9,
                    kFrame * 1.5)
            << y;
    EXPECT_NEAR(TimeOf(First(R(), "active", targets + "TargetX0", "value", false)),
                TimeOf(hits[1]) + 0.9, kFrame * 1.5);
    EXPECT_NEAR(TimeOf(First(R(), "active", kCalibration + "/Frame/Aim/Vertical", "value", true)),
                TimeOf(hits[1]) + 0.9, kFrame * 1.5);
    EXPECT_LT(TimeOf(First(R(), "active", targets + "TargetY0/Hit", "value", true)),
              TimeOf(hits[3]) + 1e-6)
        << "the vertical targets are hit after the switch only";

    // The end: "Game Over!" with the last hit, the popup closed 1 s later and then the
    // celebration, the calibrator done 1 s after the close, and the badge with it.
    const json* over = nullptr;
    for (const json& e : R().trace)
        if (e["ev"] == "log" && e["text"] == "Game Over!")
            over = &e;
    EXPECT_NEAR(TimeOf(over), TimeOf(hits[3]), kFrame / 2);
    EXPECT_NEAR(closed[0], TimeOf(hits[3]) + 1, kFrame * 1.5);
    EXPECT_EQ(SoundsBetween(closed[0], closed[0]),
              (std::vector<std::string>{"PopupDepart", "BigParticle"}));
    Events done = Anims(R(), kMarks + "CalibratorDone");
    ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"});
    EXPECT_NEAR(TimeOf(done.front()), closed[0] + 1, kFrame * 1.5);
    EXPECT_NEAR(Toggles(kBadges, 1)[1], TimeOf(done.front()), kFrame / 2);
}

// --- One Quenby patient from the zoom to the next patient, by pointer alone ----------------

// What each phase's tray page offers, each of those tools counted once, and the quiz the stage
// opens itself, whose completion is the phase's operation.
struct TreatmentPhase {
    std::vector<std::string> tools;
    std::string quiz;
    int operations;  // what the stage needs to award the phase's badge
};
const TreatmentPhase kTreatment[] = {
    {{"EyeDrops", "Ice", "Towel", "TweezersWithCottonWool"}, "", 4},
    {{"Syringe", "Needle", "Plaster", "MagnifyingGlass"}, "", 4},
    {{"XRay"}, "", 1},
    {{"Calibrator"}, "", 1},
    {{}, kColorTest, 1},
    {{"VisualAcuityTester"}, "", 1},
    {{}, kColorNumbers, 1},
};

// The quiz answers and the glasses are drawn at random; the script finds them whatever the seed.
class QuenbyWholeTreatment : public testing::TestWithParam<int> {
protected:
    static const ProgramRun& R() {
        static std::map<int, ProgramRun> runs;
        auto it = runs.find(GetParam());
        if (it == runs.end())
            it = runs.emplace(GetParam(), PlayScript("Scenes/Quenby/MainStage",
                                                     "QuenbyWholeTreatment.txt", 260, GetParam()))
                     .first;
        return it->second;
    }
    // The time the tray took each phase ("Counter"); phase 0 from the start.
    static std::map<int, double> Entered() {
        std::map<int, double> entered{{0, 0.0}};
        for (const json* e : Select(R(), [](const json& e) {
                 return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
             }))
            entered[(*e)["value"].get<int>()] = TimeOf(e);
        return entered;
    }
    // The times a popup's "IsOpen" took `value`.
    static std::vector<double> Toggles(const std::string& popup, int value) {
        std::vector<double> out;
        for (const json* e : Select(R(), [&](const json& e) {
                 return e["ev"] == "param" && e["object"] == popup && e["name"] == "IsOpen" &&
                        e["value"] == value;
             }))
            out.push_back(TimeOf(e));
        return out;
    }
    // The phase being played at a time.
    static int PhaseAt(const std::map<int, double>& entered, double t) {
        int phase = 0;
        for (const auto& [p, from] : entered)
            if (t >= from)
                phase = p;
        return phase;
    }
};

INSTANTIATE_TEST_SUITE_P(Seeds, QuenbyWholeTreatment, testing::Values(1, 7));

TEST_P(QuenbyWholeTreatment, TreatsThePatientByPointerAloneWithoutAWarning) {
    // Not one key: the script drives the pointer only.
    std::istringstream script(ReadFile(fs::path(CLINIC_CONTENT_DIR) / "QuenbyWholeTreatment.txt"));
    for (std::string line; std::getline(script, line);)
        EXPECT_NE(line.rfind("key", 0), 0u) << line;
    ASSERT_EQ(R().status, 0) << R().err;
    ASSERT_FALSE(R().trace.empty());
    EXPECT_EQ(R().trace.front()["path"], "Scenes/Quenby/MainStage");
    for (const json* e : Warnings(R()))
        ADD_FAILURE() << e->dump();
    EXPECT_EQ(Select(R(), [](const json& e) { return e["ev"] == "screenshot"; }).size(), 8u);
}

TEST_P(QuenbyWholeTreatment, EveryPhaseInOrderOnItsTrayPageWithItsBadgeAndContinue) {
    std::map<int, double> entered = Entered();
    Events counter = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == kTools && e["name"] == "Counter";
    });
    ASSERT_EQ(counter.size(), 7u);
    for (size_t i = 0; i < counter.size(); ++i)
        EXPECT_EQ((*counter[i])["value"], static_cast<int>(i) + 1);
    EXPECT_EQ(
        States(Anims(R(), kTools)),
        (std::vector<std::string>{"Page1", "Page2", "Page3", "Page4", "Page5", "Page6", "Page7"}));

    // Each page shows the tools of its phase and no other, once its change has played (0.45 s);
    // phase 0's page is the one the opening shows.
    std::vector<std::string> all;
    for (const TreatmentPhase& phase : kTreatment)
        all.insert(all.end(), phase.tools.begin(), phase.tools.end());
    auto shownAt = [&](double t) {
        std::vector<std::string> shown;
        for (const std::string& tool : all) {
            bool active = true;  // every tool starts active in the scene
            for (const json& e : R().trace)
                if (TimeOf(&e) <= t && e["ev"] == "active" && e["object"] == kTools + "/" + tool)
                    active = e["value"].get<bool>();
            if (active)
                shown.push_back(tool);
        }
        return shown;
    };
    for (int p = 0; p <= 7; ++p) {
        const double at = p == 0 ? entered[1] - kFrame : entered[p] + 0.5;
        std::vector<std::string> wanted = p < 7 ? kTreatment[p].tools : std::vector<std::string>{};
        std::vector<std::string> shown = shownAt(at);
        std::sort(wanted.begin(), wanted.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, wanted) << "phase " << p << ": " << Join(shown);
    }

    // Seven badges in phase order, each continued only once its medal is there.
    ExpectContinueOnlyOnceTheMedalIsAwarded(R(), {0, 1, 2, 3, 4, 5, 6}, {});
}

TEST_P(QuenbyWholeTreatment, EachPhaseCountsExactlyTheOperationsItNeeds) {
    std::map<int, double> entered = Entered();
    ASSERT_EQ(entered.size(), 8u);
    std::vector<double> badges = Toggles(kBadges, 1);
    ASSERT_EQ(badges.size(), 7u);
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE("phase " + std::to_string(p));
        const TreatmentPhase& phase = kTreatment[p];
        // Each of the phase's tools is marked done once, within the phase; the quiz completes
        // once: its popup opens and closes once within the phase.
        std::vector<double> operations;
        for (const std::string& tool : phase.tools) {
            Events done = Anims(R(), kMarks + tool + "Done");
            ASSERT_EQ(States(done), std::vector<std::string>{"ItemDoneAnimation"}) << tool;
            operations.push_back(TimeOf(done.front()));
        }
        if (!phase.quiz.empty()) {
            std::vector<double> opened = Toggles(phase.quiz, 1), closed = Toggles(phase.quiz, 0);
            ASSERT_EQ(opened.size(), 1u);
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(PhaseAt(entered, opened[0]), p);
            operations.push_back(closed[0]);
        }
        ASSERT_EQ(static_cast<int>(operations.size()), phase.operations);
        for (double t : operations)
            EXPECT_EQ(PhaseAt(entered, t), p);

        // The badge opens once in the phase, with its last operation: a tool's as it is marked,
        // a quiz's at its close or, for the colour numbers, 3 s after it.
        const double last = *std::max_element(operations.begin(), operations.end());
        EXPECT_EQ(PhaseAt(entered, badges[p]), p);
        if (phase.quiz.empty())
            EXPECT_NEAR(badges[p], last, kFrame / 2);
        else
            EXPECT_NEAR(badges[p], last + (phase.quiz == kColorNumbers ? 3 : 0), kFrame * 1.5);
    }
}

TEST_P(QuenbyWholeTreatment, EveryPopupOpensInItsPhaseAndNoneIsLeftOpen) {
    std::map<int, double> entered = Entered();
    const std::map<std::string, int> popups = {
        {"BacteriaPopupLeft", 1}, {"BacteriaPopupRight", 1}, {"SewingPopup", 1},
        {"PlasterPopup", 1},      {"BonePuzzlePopup", 2},    {"EyeCalibrationPopup", 3},
        {"ColorTestPopup", 4},    {"VisualAcuityPopup", 5},  {"ColorNumbersPopup", 6},
    };
    std::map<std::string, json> last;  // the last "IsOpen" of every popup on the stage
    for (const json& e : R().trace) {
        if (e["ev"] == "scene" && e["path"] != "Scenes/Quenby/MainStage")
            break;
        if (e["ev"] == "param" && e["name"] == "IsOpen")
            last[e["object"].get<std::string>()] = e["value"];
    }
    EXPECT_EQ(last.size(), popups.size() + 1) << "the mini-games and the badges, no other";
    for (const auto& [popup, value] : last)
        EXPECT_EQ(value, 0) << popup << " left open";
    for (const auto& [name, phase] : popups) {
        SCOPED_TRACE(name);
        std::vector<double> opened = Toggles(kPopups + name, 1),
                            closed = Toggles(kPopups + name, 0);
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(PhaseAt(entered, opened[0]), phase);
        EXPECT_EQ(PhaseAt(entered, closed[0]), phase);
    }
}

TEST_P(QuenbyWholeTreatment, TheNextPatientButtonLeadsToThePatientSelection) {
    std::map<int, double> entered = Entered();
    const std::string button = "Canvas/NextPatientButton";
    Events shown = Select(R(), [&](const json& e) {
        return e["ev"] == "active" && e["object"] == button && e["value"] == true;
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(TimeOf(shown[0]), entered[7] + 0.5, kFrame * 1.5);
    EXPECT_GT(TimeOf(shown[0]), Toggles(kBadges, 0).back()) << "after the seventh badge";

    // The tap, two frames after the screenshot before it: the overlay arrives, and 2 s later the
    // patient selection loads and plays the overlay's departure.
    const double tap =
        TimeOf(First(R(), "screenshot", "", "file", "quenby_whole_next_patient.png"));
    const json* arriving =
        First(R(), "anim", "Canvas/LoadingHolder/Curtain", "state", "LoadingArriving");
    ASSERT_TRUE(arriving);
    EXPECT_GT(TimeOf(arriving), tap);
    EXPECT_LE(TimeOf(arriving), tap + 3 * kFrame);
    Events scenes = Select(R(), [](const json& e) { return e["ev"] == "scene"; });
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ((*scenes[1])["path"], "Scenes/Quenby/PatientSelect");
    EXPECT_NEAR(TimeOf(scenes[1]), TimeOf(arriving) + 2, kFrame * 1.5);
    const json* departing =
        First(R(), "anim", "Canvas/LoadingHolder/Curtain", "state", "LoadingDeparting");
    ASSERT_TRUE(departing);
    EXPECT_EQ(TimeOf(departing), TimeOf(scenes[1]));
}

#ifdef CLINIC_CONTENT_PICTURES

// A screenshot read back, sampled in world units (canvas units, origin at the screen centre).
class Shot {
public:
    explicit Shot(const fs::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Shot() {
        if (_surface)
            SDL_FreeSurface(_surface);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool Ok() const { return _surface && _surface->w == kWidth && _surface->h == kHeight; }

    // Of the pixels in the world box, the share within `tolerance` of the colour in every channel.
    double Share(float x0, float y0, float x1, float y1, uint32_t rgb, int tolerance = 40) const {
        int total = 0, near = 0;
        ForEach(x0, y0, x1, y1, [&](int r, int g, int b) {
            ++total;
            near += std::abs(r - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
                    std::abs(g - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
                    std::abs(b - static_cast<int>(rgb & 0xFF)) <= tolerance;
        });
        return total ? static_cast<double>(near) / total : 0;
    }
    double Brightness(float x0, float y0, float x1, float y1) const {
        double sum = 0;
        int total = 0;
        ForEach(x0, y0, x1, y1, [&](int r, int g, int b) {
            sum += 0.299 * r + 0.587 * g + 0.114 * b;
            ++total;
        });
        return total ? sum / total : 0;
    }

private:
    template <class F>
    void ForEach(float x0, float y0, float x1, float y1, F visit) const {
        const float k = 1400.0f / kHeight;  // canvas units per pixel
        int px0 = static_cast<int>(x0 / k + kWidth / 2.0f),
            px1 = static_cast<int>(x1 / k + kWidth / 2.0f);
        int py0 = static_cast<int>(kHeight / 2.0f - y1 / k),
            py1 = static_cast<int>(kHeight / 2.0f - y0 / k);
        const auto* pixels = static_cast<const uint32_t*>(_surface->pixels);
        for (int y = std::max(py0, 0); y < std::min(py1, kHeight); ++y)
            for (int x = std::max(px0, 0); x < std::min(px1, kWidth); ++x) {
                uint32_t p = pixels[y * (_surface->pitch / 4) + x];
                visit(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                      static_cast<int>(p & 0xFF));
            }
    }

    SDL_Surface* _surface = nullptr;
};

constexpr uint32_t kSkyBlue = 0x4FB3FF, kSunshine = 0xFFC93C, kSkin0 = 0xFFD9B8;

TEST_F(QuenbyPlaythrough, TheOpeningShowsThePatientTheZoomButtonAndTheClosedTray) {
    Shot shot(R().folder / "opening.png");
    ASSERT_TRUE(shot.Ok());
    // The zoom button's blue disc, patient 0's face between her eyes and mouth, the tray's lid.
    EXPECT_GT(shot.Share(160, -180, 300, -40, kSkyBlue), 0.3);
    EXPECT_GT(shot.Share(-260, -300, -140, -250, kSkin0, 24), 0.6);
    EXPECT_GT(shot.Share(560, 150, 840, 450, 0xB0E6D6, 30), 0.5);
}

TEST_F(QuenbyPlaythrough, TheBadgesPopupShowsBadgeZeroEarnedOverADimmedStage) {
    Shot badge(R().folder / "badge.png"), opening(R().folder / "opening.png");
    ASSERT_TRUE(badge.Ok() && opening.Ok());
    // Badge 0 in full sunshine; badge 1 still grey.
    EXPECT_GT(badge.Share(-470, 90, -310, 260, kSunshine), 0.15);
    EXPECT_LT(badge.Share(-210, 90, -50, 260, kSunshine), 0.02);
    // The wall beside the popup is darker than in the opening.
    EXPECT_LT(badge.Brightness(-1200, 300, -700, 600),
              0.75 * opening.Brightness(-1200, 300, -700, 600));
}

TEST_F(QuenbyPlaythrough, TheBadgesContinueIsNotDrawnHalfASecondInAndIsAfterTheSound) {
    Shot early(R().folder / "badge_early.png"), badge(R().folder / "badge.png");
    ASSERT_TRUE(early.Ok() && badge.Ok());
    // The left of the control's sky-blue pill, on the popup's cream card when it is away.
    EXPECT_LT(early.Share(-130, -340, -60, -300, kSkyBlue), 0.05);
    EXPECT_GT(badge.Share(-130, -340, -60, -300, kSkyBlue), 0.5);
}

TEST_F(QuenbyPhase1, ThePlasterPickerShowsSixPlastersTheLastTwoLocked) {
    Shot shot(R().folder / "plaster_picker.png");
    ASSERT_TRUE(shot.Ok());
    // The sunshine padlocks on the two locked cards, none on the free card beside them.
    EXPECT_GT(shot.Share(60, -185, 130, -105, kSunshine), 0.15);
    EXPECT_GT(shot.Share(440, -185, 510, -105, kSunshine), 0.15);
    EXPECT_LT(shot.Share(-320, -185, -250, -105, kSunshine), 0.02);
}

#endif  // CLINIC_CONTENT_PICTURES

// --- the Tavrel stage and the scene check --------------------------------------------------

// The Tavrel stage as the app opens it, with Tavrel selected (its plaster picker is laid out for
// Tavrel), without adverts.
ProgramRun PlayTavrel(const std::string& script) {
    return Play(script,
                "--headless --seed 1 --size " + std::to_string(kWidth) + "x" +
                    std::to_string(kHeight) +
                    " --ads nofill --scene Scenes/Tavrel/MainStage --game Tavrel --script '" +
                    std::string(CLINIC_CONTENT_DIR) + "/" + script + "' --trace trace.jsonl");
}

TEST(TavrelPhases, TheButtonsTurnTheHandAndMoveTheTrayPagesThereAndBack) {
    ProgramRun run = PlayTavrel("TavrelStagePhases.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Warnings(run).empty());
    EXPECT_EQ(States(Anims(run, "Canvas/Tray/Pages")),
              (std::vector<std::string>{"Phase1To2", "Phase2To3", "Phase3To2", "Phase2To1"}));
    EXPECT_EQ(States(Anims(run, "Canvas/Hand")),
              (std::vector<std::string>{"FrontToBackTurn", "BackToFrontTurn"}));
    // The hand ends on its front, the first page shown, only the next button left.
    auto lastValue = [&](const std::string& object) {
        json value;
        for (const json* e : Select(
                 run, [&](const json& e) { return e["ev"] == "active" && e["object"] == object; }))
            value = (*e)["value"];
        return value;
    };
    EXPECT_EQ(lastValue("Canvas/Hand/Front"), true);
    EXPECT_EQ(lastValue("Canvas/Hand/Back"), false);
    EXPECT_EQ(lastValue("Canvas/Tray/Pages/Page1"), true);
    EXPECT_EQ(lastValue("Canvas/TopMenu/PreviousButton"), false);
    EXPECT_EQ(lastValue("Canvas/TopMenu/NextButton"), true);
}

// The whole hand by pointer: both chains, every tool, all three phases and the celebration.
class TavrelPlaythrough : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _run = new ProgramRun(PlayTavrel("TavrelStagePlaythrough.txt"));
    }
    static void TearDownTestSuite() {
        delete _run;
        _run = nullptr;
    }
    const ProgramRun& R() const { return *_run; }

    static bool IsSound(const json& e, const std::string& op, const std::string& clip) {
        return e["ev"] == "sound" && e["op"] == op && e["clip"] == clip;
    }
    // The counted operations, "phase:count" in order.
    std::vector<std::string> Operations() const {
        std::vector<std::string> out;
        for (const json* e : Select(R(), [](const json& e) {
                 return e["ev"] == "log" && e["text"].get<std::string>().rfind(kOperation, 0) == 0;
             })) {
            const std::string text = (*e)["text"];
            const size_t in = text.find(" in phase ");
            out.push_back(text.substr(in + 10) + ":" +
                          text.substr(kOperation.size(), in - kOperation.size()));
        }
        return out;
    }
    std::vector<double> OperationTimes() const {
        std::vector<double> out;
        for (const json* e : Select(R(), [](const json& e) {
                 return e["ev"] == "log" && e["text"].get<std::string>().rfind(kOperation, 0) == 0;
             }))
            out.push_back(TimeOf(e));
        return out;
    }
    bool OperationAt(double t) const {
        for (double o : OperationTimes())
            if (std::abs(o - t) < kFrame * 1.5)
                return true;
        return false;
    }
    // For every start of `clip` (played `op`) that is followed by a heal ("SmallParticle")
    // before the next start, the seconds between the two.
    std::vector<double> SecondsToHeal(const std::string& op, const std::string& clip) const {
        std::vector<double> out;
        double start = -1;
        for (const json& e : R().trace) {
            if (IsSound(e, op, clip))
                start = TimeOf(&e);
            else if (start >= 0 && IsSound(e, "once", "SmallParticle")) {
                out.push_back(TimeOf(&e) - start);
                start = -1;
            }
        }
        return out;
    }

    static inline const std::string kOperation = "Tavrel MainStageManager: operation ";

private:
    static inline ProgramRun* _run = nullptr;
};

TEST_F(TavrelPlaythrough, TreatsTheWholeHandWithoutAWarningAndCountsFiveAndFive) {
    ASSERT_EQ(R().status, 0) << R().err;
    EXPECT_NE(First(R(), "scene", "", "path", "Scenes/Tavrel/MainStage"), nullptr);
    for (const json* e : Warnings(R()))
        ADD_FAILURE() << e->dump();
    EXPECT_EQ(Operations(), (std::vector<std::string>{"0:1", "0:2", "0:3", "0:4", "0:5", "1:1",
                                                      "1:2", "1:3", "1:4", "1:5", "2:1"}));
    // The third phase has no target: the last injury only shows the treated hand.
    Events treated = Select(R(), [](const json& e) {
        return e["ev"] == "log" && e["text"] == "Tavrel MainStageManager: the hand is treated";
    });
    ASSERT_EQ(treated.size(), 1u);
    EXPECT_EQ(TimeOf(treated[0]), OperationTimes().back());
    const json* cheer = First(R(), "sound", "", "clip", "BadgeEarned");
    ASSERT_NE(cheer, nullptr);
    EXPECT_EQ((*cheer)["frame"], (*treated[0])["frame"]);
}

TEST_F(TavrelPlaythrough, TheHeldToolsFadeLinearlyToSeventyThreeHundredthsOfTheirHealingTime) {
    struct Tool {
        std::string op, clip;
        double healingTime;
        size_t injuries;
    };
    const Tool tools[] = {{"loop", "CremeSound", 1.6, 2},
                          {"loop", "SpraySound", 1.4, 2},
                          {"loop", "RaspSound", 1.6, 1},
                          {"once", "LaserSound", 1.2, 2}};
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.clip);
        const std::vector<double> heals = SecondsToHeal(tool.op, tool.clip);
        ASSERT_EQ(heals.size(), tool.injuries);
        // The contact's first physics step arrives, its last heals.
        for (double seconds : heals)
            EXPECT_NEAR(seconds, 0.73 * tool.healingTime, 0.05);
    }
    // The ice bag counts one second after its heal.
    const std::vector<double> rubbed = SecondsToHeal("once", "CottonWool");
    ASSERT_EQ(rubbed.size(), 1u);
    const json* healed = nullptr;
    for (const json& e : R().trace)
        if (IsSound(e, "once", "SmallParticle"))
            healed = &e;
    EXPECT_TRUE(OperationAt(TimeOf(healed) + 1));
}

TEST_F(TavrelPlaythrough, TheDressingsAndTheTweezersKeepTheirTimings) {
    // Each bandage counts 5.9 s after its contact, the second while the first still sets.
    Events bandaged = Select(
        R(), [](const json& e) { return e["ev"] == "anim" && e["state"] == "BandagePlaceActive"; });
    ASSERT_EQ(bandaged.size(), 2u);
    EXPECT_LT(TimeOf(bandaged[1]) - TimeOf(bandaged[0]), 5.9);
    for (const json* b : bandaged)
        EXPECT_TRUE(OperationAt(TimeOf(b) + 5.9)) << (*b)["object"];

    // Each pulled thorn: 1.76 s to its particles, counted 0.5 s later.
    const std::vector<double> pulled = SecondsToHeal("once", "TweezersSound");
    ASSERT_EQ(pulled.size(), 3u);
    for (double seconds : pulled)
        EXPECT_NEAR(seconds, 1.76, kFrame * 1.5);
    for (const json* t : Select(
             R(), [](const json& e) { return e["ev"] == "anim" && e["state"] == "ThornActive"; }))
        EXPECT_TRUE(OperationAt(TimeOf(t) + 1.76 + 0.5)) << (*t)["object"];

    // The plaster: the chosen plaster shows with the choice, the cut goes 4.9 s later, and the
    // plaster counts once, after the second cut.
    Events stuck =
        Select(R(), [](const json& e) { return e["ev"] == "anim" && e["state"] == "CutActive"; });
    ASSERT_EQ(stuck.size(), 2u);
    for (const json* c : stuck) {
        const std::string cut = (*c)["object"].get<std::string>();
        const std::string holder = cut.substr(0, cut.rfind('/'));
        const json* gone = First(R(), "destroy", cut, "ev", "destroy");
        ASSERT_NE(gone, nullptr) << cut;
        EXPECT_NEAR(TimeOf(gone) - TimeOf(c), 4.9, kFrame * 1.5) << cut;
    }
    EXPECT_FALSE(OperationAt(TimeOf(stuck[0]) + 5.4));
    EXPECT_TRUE(OperationAt(TimeOf(stuck[1]) + 5.4));
}

TEST_F(TavrelPlaythrough, EachChainHandsItsInjuriesOnAndTheSecondToolWaitsForTheFirst) {
    const std::string page = "Canvas/Tray/Pages/Page1/";
    // The plaster and the bandage on an injury the first tool has not treated yet make that tool
    // blink, before it has healed anything.
    const json* cremeBlinks = First(R(), "anim", page + "Creme/Picture", "state", "ItemBlinking");
    const json* sprinkleBlinks =
        First(R(), "anim", page + "Sprinkle/Picture", "state", "ItemBlinking");
    ASSERT_NE(cremeBlinks, nullptr);
    ASSERT_NE(sprinkleBlinks, nullptr);
    auto firstHealAfter = [&](const std::string& clip) {
        double start = -1;
        for (const json& e : R().trace) {
            if (IsSound(e, "loop", clip) && start < 0)
                start = TimeOf(&e);
            if (start >= 0 && IsSound(e, "once", "SmallParticle"))
                return TimeOf(&e);
        }
        return -1.0;
    };
    EXPECT_LT(TimeOf(cremeBlinks), firstHealAfter("CremeSound"));
    EXPECT_LT(TimeOf(sprinkleBlinks), firstHealAfter("SpraySound"));
    // Creamed cuts open the picker (twice, one per cut), sprayed bites take the bandage.
    Events picker = Select(R(), [](const json& e) {
        return e["ev"] == "param" && e["object"] == "Canvas/Popups/PlasterPopup" &&
               e["name"] == "IsOpen" && e["value"] == 1;
    });
    ASSERT_EQ(picker.size(), 2u);
    EXPECT_GT(TimeOf(picker[0]), firstHealAfter("CremeSound"));
    EXPECT_NE(First(R(), "anim", "Canvas/Hand/Front/Bite0/Pictures", "state", "BandagePlaceActive"),
              nullptr);
    EXPECT_NE(First(R(), "anim", "Canvas/Hand/Front/Bite1/Pictures", "state", "BandagePlaceActive"),
              nullptr);
    // The locked plaster's offer opened over the picker and closed again without a video.
    EXPECT_NE(First(R(), "param", "Canvas/Popups/WatchAdPlasterPopup", "name", "IsOpen"), nullptr);
}

TEST(SceneCheck, BothTreatmentScenesAndEveryAssetPassTheCheck) {
    ProgramRun run = Play("check", "--check");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(ReadFile(run.folder / "out.txt").find(" 0 problem(s)"), std::string::npos);
}

}  // namespace

namespace {

// A popup open over the Tavrel stage covers and blocks everything of the stage below it, the
// Home and next-patient controls included.
TEST(TavrelPopups, AnOpenPopupTakesEveryTapOfTheStageBelowIt) {
    ProgramRun run = PlayTavrel("TavrelPopupOnTop.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const json* e : Warnings(run))
        ADD_FAILURE() << e->dump();
    // The stage never leaves, the hand never turns (its base layer: it may still react on its
    // own), the sprinkle never sprays.
    EXPECT_EQ(Select(run, [](const json& e) { return e["ev"] == "scene"; }).size(), 1u);
    EXPECT_TRUE(Anims(run, "Canvas/Hand", 0).empty());
    EXPECT_EQ(First(run, "sound", "", "clip", "SpraySound"), nullptr);
    // The picker itself still works: the cut is dressed and then taken away.
    EXPECT_NE(First(run, "anim", "Canvas/Hand/Front/Cut0/Pictures", "state", "CutActive"), nullptr);
    EXPECT_EQ(Select(run,
                     [](const json& e) {
                         return e["ev"] == "destroy" && e["object"] == "Canvas/Hand/Front/Cut0";
                     })
                  .size(),
              1u);
}

TEST(TavrelPopups, ADoubleTapOnALockedPlasterOpensTheOfferAndOnlyWatchStartsTheVideo) {
    ProgramRun run = Play(
        "TavrelLockedPlasterDoubleTap.txt",
        "--headless --seed 1 --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
            " --ads fill --scene Scenes/Tavrel/MainStage --game Tavrel --script '" +
            std::string(CLINIC_CONTENT_DIR) +
            "/TavrelLockedPlasterDoubleTap.txt' --trace trace.jsonl");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string offer = "Canvas/Popups/WatchAdPlasterPopup";
    const double opened = TimeOf(First(run, "param", offer, "value", 1));
    ASSERT_GT(opened, 0) << "the locked plaster offers a video";
    Events shows = Select(run, [](const json& e) {
        return e["ev"] == "ad" && e["kind"] == "rewarded" && e["op"] == "show";
    });
    // The second tap comes 0.1 s after the offer opened, the tap on Watch 1.1 s after it.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_GT(TimeOf(shows[0]), opened + 1);
    EXPECT_GT(TimeOf(First(run, "param", offer, "value", 0)), opened + 1)
        << "the offer stays open until Watch is tapped";
}

TEST(TavrelDressings, ABandageCarriedOnWhileTheFirstBiteSetsStaysInHandAndDressesTheSecond) {
    ProgramRun run = PlayTavrel("TavrelBandageCarriedOn.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Warnings(run).empty());
    ASSERT_NE(First(run, "destroy", "Canvas/Hand/Front/Bite0/Pictures", "ev", "destroy"), nullptr)
        << "the first bite's dressing ends while the bandage is carried";
    EXPECT_NE(First(run, "anim", "Canvas/Hand/Front/Bite1/Pictures", "state", "BandagePlaceActive"),
              nullptr);
    EXPECT_NE(First(run, "destroy", "Canvas/Hand/Front/Bite1", "ev", "destroy"), nullptr);
}

// A pause while a tool is held lets it go as the finger's release would, in either game: its
// resting picture back and, in Tavrel, the hint panel hidden, at the pause and not at the later
// release.
TEST(PauseWhileHeld, ThePauseLetsTheToolGoAsAReleaseWould) {
    struct Case {
        std::string script, args, tool, hint;
        double pausedAt;
    };
    const Case cases[] = {
        {"TavrelPauseWhileHeld.txt", "--scene Scenes/Tavrel/MainStage --game Tavrel",
         "Canvas/Tray/Pages/Page1/Creme", "Canvas/TutorialHolder", 1.3},
        {"QuenbyPauseWhileHeld.txt", "--scene Scenes/Quenby/MainStage",
         "Canvas/ItemsHolder/Tray/Tools/Ice", "", 4.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ProgramRun run =
            Play(c.script, "--headless --seed 1 --size " + std::to_string(kWidth) + "x" +
                               std::to_string(kHeight) + " --ads nofill " + c.args + " --script '" +
                               std::string(CLINIC_CONTENT_DIR) + "/" + c.script +
                               "' --trace trace.jsonl");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Warnings(run).empty());
        Events held = Select(run, [&](const json& e) {
            return e["ev"] == "active" && e["object"] == c.tool + "/Picture/Held";
        });
        ASSERT_EQ(held.size(), 2u) << "held once, let go once";
        EXPECT_EQ((*held[1])["value"], false);
        EXPECT_NEAR(TimeOf(held[1]), c.pausedAt, 0.1);
        if (!c.hint.empty()) {
            const json* hidden = First(run, "active", c.hint, "value", false);
            EXPECT_NEAR(TimeOf(hidden), c.pausedAt, 0.1);
        }
    }
}

// The contact rule of the check: over an injury of its own, a tool may touch no other injury
// shown with it. Two tools, each with an injury too close to the other's, are reported both
// ways; the same pair laid far enough apart, and an injury under another parent (shown at
// another time), are not.
TEST(SceneCheck, ReportsEveryToolInjuryAndNeighbourTooCloseForTheTool) {
    const fs::path folder = ScratchFolder() / "neighbours";
    fs::create_directories(folder);
    const std::string scene = (folder / "scene.json").string();
    std::ofstream(scene) << R"({"objects": [{"name": "Canvas", "children": [
      {"name": "TopLimit", "position": [0, 600]},
      {"name": "Hand", "children": [
        {"name": "Cut", "position": [0, 0], "components": [{"type": "ContactArea", "size": [100, 100]}]},
        {"name": "Bite", "position": [120, 0], "components": [{"type": "ContactArea", "size": [100, 100]}]},
        {"name": "FarCut", "position": [0, 400], "components": [{"type": "ContactArea", "size": [100, 100]}]},
        {"name": "FarBite", "position": [200, 400], "components": [{"type": "ContactArea", "size": [100, 100]}]}]},
      {"name": "OtherSide", "children": [
        {"name": "Hole", "position": [0, 0], "components": [{"type": "ContactArea", "size": [100, 100]}]}]},
      {"name": "Creme", "position": [600, 0], "components": [{"type": "ItemDrag"},
        {"type": "ContactArea", "size": [50, 50]},
        {"type": "Tavrel.Creme", "injuriesToMaintain": ["Canvas/Hand/Cut", "Canvas/Hand/FarCut"]}]},
      {"name": "Sprinkle", "position": [600, 200], "components": [{"type": "ItemDrag"},
        {"type": "ContactArea", "size": [50, 50]},
        {"type": "Tavrel.Sprinkle", "injuriesToMaintain": ["Canvas/Hand/Bite", "Canvas/Hand/FarBite"]}]},
      {"name": "Laser", "position": [600, 400], "components": [{"type": "ItemDrag"},
        {"type": "ContactArea", "size": [50, 50]},
        {"type": "Tavrel.Laser", "injuriesToMaintain": ["Canvas/OtherSide/Hole"]}]}]}]})";
    ProgramRun run = Play("neighbours-check", "--check --scene '" + scene + "'");
    EXPECT_EQ(run.status, 1);
    auto reported = [&](const std::string& tool, const std::string& own,
                        const std::string& beside) {
        return run.err.find("Canvas/" + tool + ": " + tool + ": over injury \"Canvas/Hand/" + own +
                            "\" the tool's contact area (50 x 50 held) can touch injury " +
                            "\"Canvas/Hand/" + beside + "\" too: they are 20 apart across and " +
                            "-100 up and down") != std::string::npos;
    };
    EXPECT_TRUE(reported("Creme", "Cut", "Bite")) << run.err;
    EXPECT_TRUE(reported("Sprinkle", "Bite", "Cut")) << run.err;
    EXPECT_EQ(run.err.find("can touch injury \"Canvas/Hand/Far"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Canvas/OtherSide/Hole\" too"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("over injury \"Canvas/OtherSide"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// The bruise of the third phase heals under the ice bag rubbed on any part of it: the bag at its
// middle and near each of its four edges, no stroke reaching another injury.
TEST(TavrelBruise, RubbedAnywhereOnItTheBruiseHeals) {
    // Where the bruise lies: its place on the hand's back, the hand's on the canvas.
    const fs::path assets = fs::path(CLINIC_CONTENT_DIR) / ".." / ".." / "assets";
    json back = json::parse(std::ifstream(assets / "templates/tavrel/HandBack.json"));
    json scene = json::parse(std::ifstream(assets / "scenes/tavrel/MainStage.json"));
    json bruise, hand;
    for (const json& child : back["children"])
        if (child.value("name", "") == "Bruise")
            bruise = child;
    for (const json& object : scene["objects"])
        if (object.value("name", "") == "Canvas")
            for (const json& child : object["children"])
                if (child.value("name", "") == "Hand")
                    hand = child;
    ASSERT_TRUE(bruise.is_object() && hand.is_object());
    json area;
    for (const json& c : bruise["components"])
        if (c["type"] == "ContactArea")
            area = c;
    const double x = hand["position"][0].get<double>() + bruise["position"][0].get<double>();
    const double y = hand["position"][1].get<double>() + bruise["position"][1].get<double>();
    const double w = area["size"][0].get<double>() / 2 - 15,
                 h = area["size"][1].get<double>() / 2 - 15;
    const double pixels = kHeight / 1400.0;
    const std::pair<const char*, std::pair<double, double>> places[] = {{"middle", {0, 0}},
                                                                        {"left", {-w, 0}},
                                                                        {"right", {w, 0}},
                                                                        {"top", {0, h}},
                                                                        {"bottom", {0, -h}}};
    for (const auto& [name, offset] : places) {
        SCOPED_TRACE(name);
        const int px = static_cast<int>(kWidth / 2 + (x + offset.first) * pixels);
        // The finger 40 pixels below the bag (the bag's offset from the finger).
        const int py = static_cast<int>(kHeight / 2 + (y + offset.second) * pixels) - 40;
        const fs::path script = ScratchFolder() / (std::string("bruise-") + name + ".txt");
        fs::create_directories(script.parent_path());
        std::ofstream(script) << "wait 0.5\ntap Canvas/TopMenu/NextButton\nwait 1\n"
                                 "tap Canvas/TopMenu/NextButton\nwait 1\n"
                                 "rub Canvas/Tray/Pages/Page3/IceBag on @"
                              << px << "," << py << " for 3\nwait 1.5\n";
        ProgramRun run = Play(std::string("bruise-") + name,
                              "--headless --seed 1 --size " + std::to_string(kWidth) + "x" +
                                  std::to_string(kHeight) +
                                  " --ads nofill --scene Scenes/Tavrel/MainStage --game Tavrel "
                                  "--script '" +
                                  script.string() + "' --trace trace.jsonl");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Warnings(run).empty());
        EXPECT_NE(First(run, "log", "", "text", "Tavrel MainStageManager: operation 1 in phase 2"),
                  nullptr)
            << "the bruise did not heal";
    }
}

}  // namespace

namespace {

// A tool over an injury of its own touches no other injury, so that a neighbour never stops its
// heal: the towel rubbed on the dirt beside a red eye not yet treated (the towel, which sits 40
// pixels above the finger, just above the dirt's middle).
TEST(InjuryNeighbours, TheTowelRubbedOnTheDirtBesideARedEyeStillHealsIt) {
    const fs::path assets = fs::path(CLINIC_CONTENT_DIR) / ".." / ".." / "assets";
    const json scene = json::parse(std::ifstream(assets / "scenes/quenby/MainStage.json"));
    // The injury groups have their frames at the world's origin: the dirt's place is its own.
    std::function<const json*(const json&)> find = [&](const json& o) -> const json* {
        if (o.value("name", "") == "Dirt" && o.contains("position"))
            return &o;
        if (o.contains("children"))
            for (const json& child : o["children"])
                if (const json* found = find(child))
                    return found;
        return nullptr;
    };
    const json* dirt = nullptr;
    for (const json& object : scene["objects"])
        if (!dirt)
            dirt = find(object);
    ASSERT_NE(dirt, nullptr);
    const double pixels = kHeight / 1400.0;
    const int px = static_cast<int>(kWidth / 2 + (*dirt)["position"][0].get<double>() * pixels);
    const int py =
        static_cast<int>(kHeight / 2 + (*dirt)["position"][1].get<double>() * pixels) - 30;
    const fs::path script = ScratchFolder() / "towel-beside-red-eye.txt";
    fs::create_directories(script.parent_path());
    std::ofstream(script) << "wait 0.5\ntap Canvas/CharacterZoomButton\nwait 2.5\n"
                             "rub Canvas/ItemsHolder/Tray/Tools/Towel on @"
                          << px << "," << py << " for 2.5\nwait 1.5\n";
    ProgramRun run = Play("towel-beside-red-eye",
                          "--headless --seed 1 --size " + std::to_string(kWidth) + "x" +
                              std::to_string(kHeight) +
                              " --ads nofill --scene Scenes/Quenby/MainStage --script '" +
                              script.string() + "' --trace trace.jsonl");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const json* e : Warnings(run))
        ADD_FAILURE() << e->dump();
    // The red eyes wait for their drops; the dirt is the only injury healed.
    EXPECT_EQ(
        Select(run,
               [](const json& e) { return e["ev"] == "sound" && e["clip"] == "SmallParticle"; })
            .size(),
        1u)
        << "the dirt did not heal";
}

}  // namespace
