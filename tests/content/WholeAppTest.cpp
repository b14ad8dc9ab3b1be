// The whole app played once by pointer, from the intro with the simulated adverts filling
// (WholeApp.txt beside this file): both games, a Quenby patient through all seven phases, an
// unlock by video, the whole Tavrel hand. Read from the run's trace.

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
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kPhysicsStep = 0.02;
const std::string kScript = "WholeApp.txt";
const std::string kTavrelStage = "Scenes/Tavrel/MainStage";
const std::string kQuenbyStage = "Scenes/Quenby/MainStage";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Trace = std::vector<json>;
using Events = std::vector<const json*>;

// The one run, shared by the tests; its folder goes with the process unless a test failed.
struct WholeRun {
    int status = -1;
    std::string err;
    fs::path folder;
    Trace trace;

    WholeRun() {
        folder = fs::temp_directory_path() / ("clinic-whole-app-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string command =
            "cd '" + folder.string() + "' && '" + CLINIC_PROGRAM +
            "' --headless --seed 3 --size 1280x720 --ads fill --prefs prefs.txt --seconds 400 "
            "--trace trace.jsonl --script '" +
            CLINIC_CONTENT_DIR + "/" + kScript + "' >out.txt 2>err.txt";
        const int s = std::system(command.c_str());
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        err = ReadText(folder / "err.txt");
        std::ifstream in(folder / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                trace.push_back(json::parse(line));
    }
    ~WholeRun() {
        std::error_code ec;
        if (testing::UnitTest::GetInstance()->Passed())
            fs::remove_all(folder, ec);
    }
};

const WholeRun& TheRun() {
    static WholeRun run;
    return run;
}

Events Select(const Trace& trace, const std::function<bool(const json&)>& keep) {
    Events out;
    for (const json& e : trace)
        if (keep(e))
            out.push_back(&e);
    return out;
}
Events Select(const std::function<bool(const json&)>& keep) {
    return Select(TheRun().trace, keep);
}

double T(const json* e) {
    return e ? (*e)["t"].get<double>() : -1;
}
int Frame(const json* e) {
    return e ? (*e)["frame"].get<int>() : -1;
}

bool IsSound(const json& e, const std::string& op, const std::string& clip) {
    return e["ev"] == "sound" && e["op"] == op && e["clip"] == clip;
}
bool IsParam(const json& e, const std::string& object, const std::string& name, int value) {
    return e["ev"] == "param" && e["object"] == object && e["name"] == name && e["value"] == value;
}
bool IsAd(const json& e, const std::string& kind, const std::string& op) {
    return e["ev"] == "ad" && e["kind"] == kind && e["op"] == op;
}
bool IsAnim(const json& e, const std::string& state) {
    return e["ev"] == "anim" && e["state"] == state;
}

// The trace of one stay in a scene: from its load to the next scene's.
Trace StayIn(const std::string& path) {
    Trace out;
    bool in = false;
    for (const json& e : TheRun().trace) {
        if (e["ev"] == "scene")
            in = e["path"] == path;
        if (in)
            out.push_back(e);
    }
    return out;
}

const json* Screenshot(const std::string& file) {
    Events shots =
        Select([&](const json& e) { return e["ev"] == "screenshot" && e["file"] == file; });
    return shots.empty() ? nullptr : shots.front();
}

TEST(WholeApp, PlaysByPointerAloneThroughEveryScene) {
    std::istringstream script(ReadText(fs::path(CLINIC_CONTENT_DIR) / kScript));
    for (std::string line; std::getline(script, line);)
        EXPECT_NE(line.rfind("key", 0), 0u) << line;

    ASSERT_EQ(TheRun().status, 0) << TheRun().err;
    for (const json* e :
         Select([](const json& e) { return e["ev"] == "log" && e["level"] != "info"; }))
        ADD_FAILURE() << e->dump();
    EXPECT_EQ(TheRun().err.find("[warning]"), std::string::npos) << TheRun().err;
    EXPECT_EQ(TheRun().err.find("[error]"), std::string::npos) << TheRun().err;

    std::vector<std::string> scenes;
    for (const json* e : Select([](const json& e) { return e["ev"] == "scene"; }))
        scenes.push_back((*e)["path"]);
    EXPECT_EQ(scenes,
              (std::vector<std::string>{
                  "Scenes/Common/Intro", "Scenes/Common/MainMenu", "Scenes/Quenby/MainMenu",
                  "Scenes/Quenby/PatientSelect", kQuenbyStage, "Scenes/Quenby/PatientSelect",
                  "Scenes/Quenby/MainMenu", "Scenes/Common/MainMenu", "Scenes/Tavrel/SplashScreen",
                  "Scenes/Tavrel/MainMenu", "Scenes/Tavrel/PatientSelect", kTavrelStage,
                  "Scenes/Tavrel/PatientSelect"}));
    // The splash for its 3 s.
    Events splash = Select([](const json& e) {
        return e["ev"] == "scene" && e["path"] == "Scenes/Tavrel/SplashScreen";
    });
    Events tavrelMenu = Select(
        [](const json& e) { return e["ev"] == "scene" && e["path"] == "Scenes/Tavrel/MainMenu"; });
    ASSERT_EQ(splash.size(), 1u);
    ASSERT_EQ(tavrelMenu.size(), 1u);
    EXPECT_NEAR(T(tavrelMenu[0]) - T(splash[0]), 3, 1.5 * kFrame);
    EXPECT_EQ(Select([](const json& e) { return e["ev"] == "screenshot"; }).size(), 4u);
}

TEST(WholeApp, TheStartAndTheLevelInterstitialCloseByTheirControlAndTheBannerIsNeverTapped) {
    Events shown = Select([](const json& e) { return IsAd(e, "interstitial", "show"); });
    Events opened = Select([](const json& e) { return IsAd(e, "interstitial", "opened"); });
    Events closed = Select([](const json& e) { return IsAd(e, "interstitial", "closed"); });
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_EQ(closed.size(), 2u);

    // The start interstitial at the intro's 5 s, closed by its control before its own 4 s; the
    // game select in the next frame.
    EXPECT_NEAR(T(shown[0]), 5, 1.5 * kFrame);
    EXPECT_LT(T(closed[0]) - T(opened[0]), 4 - 0.5);
    Events select = Select(
        [](const json& e) { return e["ev"] == "scene" && e["path"] == "Scenes/Common/MainMenu"; });
    ASSERT_EQ(select.size(), 2u);
    EXPECT_EQ(Frame(select[0]), Frame(closed[0]) + 1);

    // The level interstitial with the next-patient tap (asked for once), closed by its control
    // over the overlay's arrival, before the patient selection loads behind it.
    Events asked =
        Select([](const json& e) { return e["ev"] == "log" && e["text"] == "ShowInterstial"; });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Frame(asked[0]), Frame(shown[1]));
    const double tap = T(Screenshot("whole_app_quenby_next_patient.png"));
    EXPECT_GT(T(shown[1]), tap);
    EXPECT_LE(T(shown[1]), tap + 3 * kFrame);
    EXPECT_LT(T(closed[1]) - T(opened[1]), 4 - 0.5);
    EXPECT_LT(T(closed[1]), T(Select([](const json& e) {
                                  return e["ev"] == "scene" &&
                                         e["path"] == "Scenes/Quenby/PatientSelect";
                              }).back()));

    // The banner shows from the game select on, and no tap at the top of any scene opened it;
    // every scene with controls makes room for it (the splash has none to cover).
    EXPECT_FALSE(Select([](const json& e) { return IsAd(e, "banner", "show"); }).empty());
    EXPECT_TRUE(Select([](const json& e) { return IsAd(e, "banner", "opened"); }).empty());
    for (const json* scene : Select([](const json& e) {
             return e["ev"] == "scene" && e["path"] != "Scenes/Common/Intro" &&
                    e["path"] != "Scenes/Tavrel/SplashScreen";
         }))
        EXPECT_FALSE(Select([&](const json& e) {
                         return e["ev"] == "log" && e["frame"] == (*scene)["frame"] &&
                                e["text"] == "Canvas: room for the banner, 105 units";
                     }).empty())
            << scene->dump();
}

// --- Quenby ------------------------------------------------------------------------------------

TEST(WholeApp, TheQuenbyPatientCountsFourFourAndOneInEachLaterPhaseWithSevenBadges) {
    const Trace stage = StayIn(kQuenbyStage);
    const std::string tools = "Canvas/ItemsHolder/Tray/Tools";
    const std::string marks = "Canvas/ItemsHolder/Tray/DoneMarks/";
    const std::string popups = "Canvas/Popups/";
    std::map<int, double> entered{{0, T(&stage.front())}};
    for (const json* e : Select(stage, [&](const json& e) {
             return e["ev"] == "param" && e["object"] == tools && e["name"] == "Counter";
         }))
        entered[(*e)["value"].get<int>()] = T(e);
    ASSERT_EQ(entered.size(), 8u) << "seven phases and the end";
    auto phaseAt = [&](double t) {
        int phase = -1;
        for (const auto& [p, from] : entered)
            if (t >= from)
                phase = p;
        return phase;
    };

    // A tool's operation is its done mark; a quiz's the close of its popup.
    struct Phase {
        std::vector<std::string> tools;
        std::string quiz;
    };
    const Phase phases[] = {
        {{"EyeDrops", "Ice", "Towel", "TweezersWithCottonWool"}, ""},
        {{"Syringe", "Needle", "Plaster", "MagnifyingGlass"}, ""},
        {{"XRay"}, ""},
        {{"Calibrator"}, ""},
        {{}, "ColorTestPopup"},
        {{"VisualAcuityTester"}, ""},
        {{}, "ColorNumbersPopup"},
    };
    std::vector<int> counted(7, 0);
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE("phase " + std::to_string(p));
        for (const std::string& tool : phases[p].tools) {
            Events done = Select(stage, [&](const json& e) {
                return e["ev"] == "anim" && e["object"] == marks + tool + "Done";
            });
            ASSERT_EQ(done.size(), 1u) << tool;
            counted[phaseAt(T(done[0]))] += 1;
        }
        if (!phases[p].quiz.empty()) {
            Events closes = Select(stage, [&](const json& e) {
                return IsParam(e, popups + phases[p].quiz, "IsOpen", 0);
            });
            ASSERT_EQ(closes.size(), 1u);
            counted[phaseAt(T(closes[0]))] += 1;
        }
    }
    EXPECT_EQ(counted, (std::vector<int>{4, 4, 1, 1, 1, 1, 1}));

    // Seven badges, one opening per phase, each continued; no popup left open on leaving.
    Events badges = Select(
        stage, [&](const json& e) { return IsParam(e, popups + "BadgesPopup", "IsOpen", 1); });
    ASSERT_EQ(badges.size(), 7u);
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(phaseAt(T(badges[p])), p);
    std::map<std::string, json> last;
    for (const json& e : stage)
        if (e["ev"] == "param" && e["name"] == "IsOpen")
            last[e["object"].get<std::string>()] = e["value"];
    for (const auto& [popup, value] : last)
        EXPECT_EQ(value, 0) << popup << " left open";
}

TEST(WholeApp, AVideoWatchedToItsEndInThePatientSelectionUnlocksPatientTwoAndStoresIt) {
    const Trace select = StayIn("Scenes/Quenby/PatientSelect");  // the stay after the stage
    Events rewards = Select(select, [](const json& e) { return IsAd(e, "rewarded", "reward"); });
    ASSERT_EQ(rewards.size(), 1u);
    Events locks = Select(select, [](const json& e) {
        return e["ev"] == "active" &&
               e["object"].get<std::string>().find("/LockImage") != std::string::npos;
    });
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ((*locks[0])["object"], "Canvas/Carousel/Viewport/Content/Cell2/LockImage");
    EXPECT_EQ((*locks[0])["value"], false);
    EXPECT_NEAR(T(locks[0]) - T(rewards[0]), 0.2, 1.5 * kFrame);
    Events prefs = Select([](const json& e) { return e["ev"] == "prefs"; });
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ((*prefs[0])["key"], "QuenbyUnlockedCharacterIndexes");
    EXPECT_EQ((*prefs[0])["value"], "AQIAAAA=");  // the list [2]
    EXPECT_EQ((*prefs[0])["ok"], true);
    EXPECT_NE(ReadText(TheRun().folder / "prefs.txt").find("AQIAAAA="), std::string::npos);
}

// --- Tavrel ------------------------------------------------------------------------------------

class WholeAppTavrel : public testing::Test {
protected:
    static const Trace& Stage() {
        static const Trace stage = StayIn(kTavrelStage);
        return stage;
    }
    static Events Of(const std::function<bool(const json&)>& keep) { return Select(Stage(), keep); }

    static inline const std::string kOperation = "Tavrel MainStageManager: operation ";

    static Events OperationLogs() {
        return Of([](const json& e) {
            return e["ev"] == "log" && e["text"].get<std::string>().rfind(kOperation, 0) == 0;
        });
    }
    static bool OperationAt(double t) {
        for (const json* e : OperationLogs())
            if (std::abs(T(e) - t) < 1.5 * kFrame)
                return true;
        return false;
    }
    // For every start of `clip` followed by a heal ("SmallParticle") before the next start, the
    // seconds between the two.
    static std::vector<double> SecondsToHeal(const std::string& op, const std::string& clip) {
        std::vector<double> out;
        double start = -1;
        for (const json& e : Stage()) {
            if (IsSound(e, op, clip))
                start = T(&e);
            else if (start >= 0 && IsSound(e, "once", "SmallParticle")) {
                out.push_back(T(&e) - start);
                start = -1;
            }
        }
        return out;
    }
};

TEST_F(WholeAppTavrel, CountsFiveAndFiveCelebratesTheLastInjuryAndLeavesForTheNextPatient) {
    std::vector<std::string> operations;
    for (const json* e : OperationLogs()) {
        const std::string text = (*e)["text"];
        const size_t in = text.find(" in phase ");
        operations.push_back(text.substr(in + 10) + ":" +
                             text.substr(kOperation.size(), in - kOperation.size()));
    }
    EXPECT_EQ(operations, (std::vector<std::string>{"0:1", "0:2", "0:3", "0:4", "0:5", "1:1", "1:2",
                                                    "1:3", "1:4", "1:5", "2:1"}));
    Events treated = Of([](const json& e) {
        return e["ev"] == "log" && e["text"] == "Tavrel MainStageManager: the hand is treated";
    });
    ASSERT_EQ(treated.size(), 1u);
    EXPECT_EQ(T(treated[0]), T(OperationLogs().back()));
    Events cheer = Of([](const json& e) { return IsSound(e, "once", "BadgeEarned"); });
    ASSERT_EQ(cheer.size(), 1u);
    EXPECT_EQ(Frame(cheer[0]), Frame(treated[0]));
    // Its tap, two frames after the last screenshot, opens the next patient's selection at once.
    EXPECT_LE(T(Select([](const json& e) { return e["ev"] == "scene"; }).back()) -
                  T(Screenshot("whole_app_tavrel_treated.png")),
              4 * kFrame);
}

TEST_F(WholeAppTavrel, TheHeldToolsFadeToSeventyThreeHundredthsAndTheIceBagToSevenTenths) {
    // A full image fades by a physics step's share of healingTime each step from the one after
    // the contact begins, and heals at the step after it fell below 0.27.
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
        const double steps = std::ceil(0.73 * tool.healingTime / kPhysicsStep - 1e-6) + 1;
        const std::vector<double> heals = SecondsToHeal(tool.op, tool.clip);
        ASSERT_EQ(heals.size(), tool.injuries);
        for (double seconds : heals)
            EXPECT_NEAR(seconds, steps * kPhysicsStep, kFrame);
    }

    // The ice bag (healingTime 1.2 s) fades only while it is rubbed: each rubbed step plays
    // "CottonWool", 0.7 x healingTime of them and the healing step; it counts 1 s after its heal.
    Events rubbed = Of([](const json& e) { return IsSound(e, "once", "CottonWool"); });
    ASSERT_FALSE(rubbed.empty());
    std::set<int> frames;
    for (const json* e : rubbed)
        frames.insert(Frame(e));
    EXPECT_EQ(frames.size(), rubbed.size()) << "one rubbed step a frame";
    EXPECT_NEAR((frames.size() - 1) * kPhysicsStep, 0.7 * 1.2, 1.5 * kPhysicsStep);
    Events heals = Of([](const json& e) { return IsSound(e, "once", "SmallParticle"); });
    ASSERT_FALSE(heals.empty());
    EXPECT_EQ(Frame(heals.back()), Frame(rubbed.back()));
    EXPECT_TRUE(OperationAt(T(heals.back()) + 1));
}

TEST_F(WholeAppTavrel, TheBandageTheTweezersAndThePlasterKeepTheirTimings) {
    // Each bandage counts 5.9 s after its contact.
    Events bandaged = Of([](const json& e) { return IsAnim(e, "BandagePlaceActive"); });
    ASSERT_EQ(bandaged.size(), 2u);
    for (const json* b : bandaged)
        EXPECT_TRUE(OperationAt(T(b) + 5.9)) << (*b)["object"];

    // Each thorn: 1.76 s pulled to its particles, counted 0.5 s later.
    const std::vector<double> pulled = SecondsToHeal("once", "TweezersSound");
    ASSERT_EQ(pulled.size(), 3u);
    for (double seconds : pulled)
        EXPECT_NEAR(seconds, 1.76, 1.5 * kFrame);
    Events thorns = Of([](const json& e) { return IsAnim(e, "ThornActive"); });
    ASSERT_EQ(thorns.size(), 3u);
    for (const json* t : thorns)
        EXPECT_TRUE(OperationAt(T(t) + 1.76 + 0.5)) << (*t)["object"];

    // The plaster: the cut goes 4.9 s after the choice; one count in all, after the second cut.
    Events stuck = Of([](const json& e) { return IsAnim(e, "CutActive"); });
    ASSERT_EQ(stuck.size(), 2u);
    for (const json* c : stuck) {
        const std::string cut = (*c)["object"];
        Events gone = Of([&](const json& e) { return e["ev"] == "destroy" && e["object"] == cut; });
        ASSERT_EQ(gone.size(), 1u) << cut;
        EXPECT_NEAR(T(gone[0]) - T(c), 4.9, 1.5 * kFrame) << cut;
    }
    EXPECT_FALSE(OperationAt(T(stuck[0]) + 5.4));
    EXPECT_TRUE(OperationAt(T(stuck[1]) + 5.4));
}

TEST_F(WholeAppTavrel, TheCremeHandsItsCutsToThePlasterAndTheSprinkleItsBitesToTheBandage) {
    const std::string page = "Canvas/Tray/Pages/Page1/";
    auto firstHeal = [](const std::string& clip) {
        double start = -1;
        for (const json& e : Stage()) {
            if (start < 0 && IsSound(e, "loop", clip))
                start = T(&e);
            if (start >= 0 && IsSound(e, "once", "SmallParticle"))
                return T(&e);
        }
        return -1.0;
    };
    // The second tool on an injury the first has not treated makes the first blink.
    Events cremeBlinks = Of([&](const json& e) {
        return e.value("object", "") == page + "Creme/Picture" && IsAnim(e, "ItemBlinking");
    });
    Events sprinkleBlinks = Of([&](const json& e) {
        return e.value("object", "") == page + "Sprinkle/Picture" && IsAnim(e, "ItemBlinking");
    });
    ASSERT_FALSE(cremeBlinks.empty());
    ASSERT_FALSE(sprinkleBlinks.empty());
    EXPECT_LT(T(cremeBlinks[0]), firstHeal("CremeSound"));
    EXPECT_LT(T(sprinkleBlinks[0]), firstHeal("SpraySound"));

    // The creamed cuts open the picker, one opening per cut, each after the creme healed.
    Events picker =
        Of([](const json& e) { return IsParam(e, "Canvas/Popups/PlasterPopup", "IsOpen", 1); });
    ASSERT_EQ(picker.size(), 2u);
    EXPECT_GT(T(picker[0]), firstHeal("CremeSound"));
    // The sprayed bites take the bandage, after the sprinkle healed.
    for (const char* bite : {"Bite0", "Bite1"}) {
        Events placed = Of([&](const json& e) {
            return e.value("object", "") ==
                       std::string("Canvas/Hand/Front/") + bite + "/Pictures" &&
                   IsAnim(e, "BandagePlaceActive");
        });
        ASSERT_EQ(placed.size(), 1u) << bite;
        EXPECT_GT(T(placed[0]), firstHeal("SpraySound")) << bite;
    }
}

}  // namespace
