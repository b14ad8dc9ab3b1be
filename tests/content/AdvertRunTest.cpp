// The advert service in the clinic program itself: every outcome of the simulated network of
// --ads, read from the trace of scripted runs (the Adverts*.txt scripts beside this file and
// QuenbyLeavesTwice.txt). The program's screen is 1280 x 720 pixels.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
const std::string kGameSelect = "Scenes/Common/MainMenu";
const std::string kCells = "Canvas/Carousel/Viewport/Content/";
// The banner of the simulated network on this screen: 90 density-independent units at 96 dpi,
// 54 pixels, which is 105 of the canvas's 1400 units.
const std::string kRoomForTheBanner = "Canvas: room for the banner, 105 units";

using Trace = std::vector<json>;

// A folder of the test's own, for the trace and the preference file; removed when the test ends.
class Folder {
public:
    Folder() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        _path = fs::temp_directory_path() /
                ("clinic-adverts-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& Path() const { return _path; }

    // Runs the program on the script with the arguments; the run's trace.
    Trace Run(const std::string& script, const std::string& args, double seconds = 40) {
        std::string command = "cd '" + _path.string() + "' && '" + CLINIC_PROGRAM +
                              "' --headless --seed 5 --seconds " + std::to_string(seconds) +
                              " --trace trace.jsonl --script '" + CLINIC_CONTENT_DIR + "/" +
                              script + "' " + args + " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n"
                                                                   << ReadFile("err.txt");
        Trace events;
        std::ifstream in(_path / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                events.push_back(json::parse(line));
        return events;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(_path / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path _path;
};

using Events = std::vector<const json*>;

Events Select(const Trace& trace, const std::function<bool(const json&)>& keep) {
    Events out;
    for (const json& e : trace)
        if (keep(e))
            out.push_back(&e);
    return out;
}

Events Ads(const Trace& trace, const std::string& kind, const std::string& op) {
    return Select(trace, [&](const json& e) {
        return e["ev"] == "ad" && e["kind"] == kind && e["op"] == op;
    });
}

Events Logs(const Trace& trace, const std::string& text) {
    return Select(trace, [&](const json& e) { return e["ev"] == "log" && e["text"] == text; });
}

Events Scenes(const Trace& trace, const std::string& path) {
    return Select(trace, [&](const json& e) { return e["ev"] == "scene" && e["path"] == path; });
}

// Openings (IsOpen 1) of the popup at the path.
Events Openings(const Trace& trace, const std::string& popup) {
    return Select(trace, [&](const json& e) {
        return e["ev"] == "param" && e["object"] == popup && e["name"] == "IsOpen" &&
               e["value"] == 1;
    });
}

Events Animations(const Trace& trace, const std::string& object, const std::string& state) {
    return Select(trace, [&](const json& e) {
        return e["ev"] == "anim" && e["object"] == object && e["state"] == state;
    });
}

Events Warnings(const Trace& trace) {
    return Select(trace, [](const json& e) { return e["ev"] == "log" && e["level"] != "info"; });
}

double T(const json* e) {
    return e ? (*e)["t"].get<double>() : -1;
}
int Frame(const json* e) {
    return e ? (*e)["frame"].get<int>() : -1;
}
const json* FirstOf(const Events& events) {
    return events.empty() ? nullptr : events.front();
}

// The trace's events from `from` on (inclusive), as positions: events are in trace order.
size_t IndexOf(const Trace& trace, const json* e) {
    return e ? static_cast<size_t>(e - trace.data()) : trace.size();
}

// Every scene from the game select on made room for the banner (and the intro none); the
// banner's strip was never tapped, though the scripts tap controls at the top.
void ExpectRoomInEveryMenuScene(const Trace& trace) {
    Events rooms = Logs(trace, kRoomForTheBanner);
    for (const json& e : trace) {
        if (e["ev"] != "scene" || e["path"] == "Scenes/Common/Intro")
            continue;
        bool room = false;
        for (const json* r : rooms)
            room = room || Frame(r) == e["frame"].get<int>();
        EXPECT_TRUE(room) << "no room for the banner in " << e.dump();
    }
    EXPECT_TRUE(Ads(trace, "banner", "opened").empty());
}

// --- fill: the start interstitial, the game select after it, the banner -----------------------

TEST(AdvertRun, WithFillTheStartInterstitialEndsTheIntroAndTheBannerShowsFromTheGameSelectOn) {
    Folder folder;
    Trace trace = folder.Run("AdvertsFillWayIn.txt", "--ads fill --prefs prefs.txt");
    for (const json* e : Warnings(trace))
        ADD_FAILURE() << e->dump();
    // The child-directed audience before the first request.
    Events ads = Select(trace, [](const json& e) { return e["ev"] == "ad"; });
    ASSERT_GE(ads.size(), 2u);
    EXPECT_EQ((*ads[0])["kind"], "config");
    EXPECT_EQ((*ads[0])["childDirected"], true);
    EXPECT_EQ((*ads[0])["underAgeOfConsent"], true);
    EXPECT_EQ((*ads[0])["maxContentRating"], "G");
    EXPECT_EQ((*ads[0])["personalised"], false);
    EXPECT_EQ((*ads[1])["op"], "load");

    // The start interstitial is shown when the intro's 5 s are over, with the black cover behind
    // it, and the game select comes only when it has closed by itself 4 s later.
    Events shown = Ads(trace, "interstitial", "show");
    Events opened = Ads(trace, "interstitial", "opened");
    Events closed = Ads(trace, "interstitial", "closed");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NEAR(T(shown[0]), 5, 1.5 * kFrame);
    EXPECT_NEAR(T(closed[0]) - T(opened[0]), 4, 1.5 * kFrame);
    const json* cover = FirstOf(Select(trace, [](const json& e) {
        return e["ev"] == "active" && e["object"] == "Canvas/InterstitialBlackBackground";
    }));
    ASSERT_TRUE(cover);
    EXPECT_EQ((*cover)["value"], true);
    EXPECT_EQ(Frame(cover), Frame(opened[0]));
    Events select = Scenes(trace, kGameSelect);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(Frame(select[0]), Frame(closed[0]) + 1);

    // The banner loaded during the intro, hidden there; it shows with the game select and is
    // never hidden or taken away afterwards, and every scene from there on makes room for it.
    Events loaded = Ads(trace, "banner", "loaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_LT(T(loaded[0]), T(shown[0]));
    Events bannerShown = Ads(trace, "banner", "show");
    ASSERT_EQ(bannerShown.size(), 1u);
    EXPECT_EQ(Frame(bannerShown[0]), Frame(select[0]));
    for (const char* op : {"hide", "destroy"})
        for (const json* e : Ads(trace, "banner", op))
            EXPECT_LT(T(e), T(select[0])) << e->dump();
    ExpectRoomInEveryMenuScene(trace);
    // The home button at the top of the patient selection takes its tap.
    const json* home =
        FirstOf(Animations(trace, "Canvas/LoadingHolder/Curtain", "LoadingArriving"));
    ASSERT_TRUE(home);
    EXPECT_GT(T(home), T(FirstOf(Scenes(trace, "Scenes/Quenby/PatientSelect"))));
}

// --- fill: a video watched to its end unlocks, one closed early does not -----------------------

TEST(AdvertRun, AVideoWatchedToItsEndUnlocksThePatientAndOneClosedEarlyUnlocksNothing) {
    Folder folder;
    Trace trace = folder.Run("AdvertsFillWayIn.txt", "--ads fill --prefs prefs.txt");
    Events rewardedShown = Ads(trace, "rewarded", "show");
    Events rewards = Ads(trace, "rewarded", "reward");
    Events closed = Ads(trace, "rewarded", "closed");
    ASSERT_EQ(rewardedShown.size(), 2u);
    ASSERT_EQ(rewards.size(), 1u);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(Animations(trace, kCells + "Cell2", "CharacterLocked").size(), 1u);
    EXPECT_EQ(Animations(trace, kCells + "Cell3", "CharacterLocked").size(), 1u);

    // Watched to its end: 0.2 s after the reward event patient 2's lock goes and the Quenby list
    // [2] is stored: kind byte 1, then 2 as four little-endian bytes, in Base64.
    EXPECT_LT(T(rewards[0]), T(closed[0]));
    Events locks = Select(trace, [](const json& e) {
        return e["ev"] == "active" &&
               e["object"].get<std::string>().find("/LockImage") != std::string::npos;
    });
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ((*locks[0])["object"], kCells + "Cell2/LockImage");
    EXPECT_EQ((*locks[0])["value"], false);
    EXPECT_NEAR(T(locks[0]) - T(rewards[0]), 0.2, 1.5 * kFrame);
    Events prefs = Select(trace, [](const json& e) { return e["ev"] == "prefs"; });
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ((*prefs[0])["key"], "QuenbyUnlockedCharacterIndexes");
    EXPECT_EQ((*prefs[0])["value"], "AQIAAAA=");
    EXPECT_EQ(Frame(prefs[0]), Frame(locks[0]));
    EXPECT_NE(folder.ReadFile("prefs.txt").find("AQIAAAA="), std::string::npos);

    // Each close loads the next video, which is ready for the second request.
    Events loads = Ads(trace, "rewarded", "load");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(Frame(loads[1]), Frame(closed[0]));
    EXPECT_EQ(Frame(loads[2]), Frame(closed[1]));
    // The second video, closed by its corner control after 1.5 s: no reward, no unlock, no
    // notice.
    EXPECT_NEAR(T(closed[1]) - T(rewardedShown[1]), 1.5, 2.5 * kFrame);
    EXPECT_TRUE(Openings(trace, "Canvas/Popups/NoVideoPopup").empty());
}

// --- fill: the unlock outlives the program ------------------------------------------------------

TEST(AdvertRun, APatientUnlockedByVideoStaysUnlockedAfterARestartOnTheSamePreferences) {
    Folder folder;
    Trace first = folder.Run("AdvertsFillWayIn.txt", "--ads fill --prefs prefs.txt");
    ASSERT_EQ(Select(first, [](const json& e) { return e["ev"] == "prefs"; }).size(), 1u);
    Trace trace = folder.Run("AdvertsFillRestart.txt", "--ads fill --prefs prefs.txt");
    for (const json* e : Warnings(trace))
        ADD_FAILURE() << e->dump();
    // Patient 2 is chosen like a free one and opens the stage; no video is offered.
    EXPECT_EQ(Animations(trace, kCells + "Cell2", "CharacterSelected").size(), 1u);
    EXPECT_TRUE(Openings(trace, "Canvas/Popups/WatchVideoPopup").empty());
    EXPECT_EQ(Scenes(trace, "Scenes/Quenby/MainStage").size(), 1u);
    EXPECT_TRUE(Select(trace, [](const json& e) { return e["ev"] == "prefs"; }).empty());
    // The start interstitial closed early by its corner control; the game select follows.
    Events closed = Ads(trace, "interstitial", "closed");
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(Frame(FirstOf(Scenes(trace, kGameSelect))), Frame(closed[0]) + 1);
    // The stage's settings, at the top, below the banner, open.
    EXPECT_EQ(Animations(trace, "Canvas/SettingsHolder/Settings", "OpenSettings").size(), 1u);
    ExpectRoomInEveryMenuScene(trace);
}

// --- nofill, fail: straight on, one notice, no retries -----------------------------------------

TEST(AdvertRun, WithoutAdvertsTheGameSelectFollowsTheIntroAndAVideoRequestGetsOneNotice) {
    struct Case {
        const char* mode;
        const char* message;
    };
    for (const Case& c : {Case{"nofill", "No fill"},
                          Case{"fail", "Network error: the advert server could not be reached"}}) {
        SCOPED_TRACE(c.mode);
        Folder folder;
        Trace trace = folder.Run("AdvertsNoVideo.txt", std::string("--ads ") + c.mode);
        for (const json* e : Warnings(trace))
            ADD_FAILURE() << e->dump();
        // The intro's request at its 5 s finds nothing; the game select follows in the next
        // frame.
        Events select = Scenes(trace, kGameSelect);
        ASSERT_EQ(select.size(), 1u);
        EXPECT_NEAR(T(select[0]), 5 + kFrame, 1.5 * kFrame);
        for (const char* op : {"show", "opened", "closed", "showfailed"})
            EXPECT_TRUE(Ads(trace, "interstitial", op).empty()) << op;
        // One notice for the one request; the reload it started fails only in the log.
        EXPECT_EQ(Openings(trace, "Canvas/Popups/WatchVideoPopup").size(), 1u);
        EXPECT_EQ(Openings(trace, "Canvas/Popups/NoVideoPopup").size(), 1u);
        EXPECT_TRUE(Ads(trace, "rewarded", "show").empty());
        EXPECT_TRUE(Select(trace, [](const json& e) { return e["ev"] == "prefs"; }).empty());
        // The loads at set-up, the level interstitial after the intro and the video reload after
        // the request; nothing else retries.
        EXPECT_EQ(Ads(trace, "interstitial", "load").size(), 2u);
        EXPECT_EQ(Ads(trace, "rewarded", "load").size(), 2u);
        EXPECT_EQ(Ads(trace, "banner", "load").size(), 1u);
        Events failed =
            Select(trace, [](const json& e) { return e["ev"] == "ad" && e["op"] == "failed"; });
        EXPECT_EQ(failed.size(), 5u);
        for (const json* e : failed)
            EXPECT_EQ((*e)["message"], c.message);
        // The banner failed before the game select: no scene makes room for it.
        EXPECT_TRUE(Select(trace, [](const json& e) {
                        return e["ev"] == "log" && e["text"].get<std::string>().find(
                                                       "room for the banner") != std::string::npos;
                    }).empty());
    }
}

// --- slow: nothing covers the end of the intro, nor a scene laid out before the banner ---------

TEST(AdvertRun, WithSlowAdvertsNoStartInterstitialEvenAfterItLoadsAndTheLateBannerWaits) {
    Folder folder;
    Trace trace = folder.Run("AdvertsSlow.txt", "--ads slow");
    for (const json* e : Warnings(trace))
        ADD_FAILURE() << e->dump();
    Events select = Scenes(trace, kGameSelect);
    ASSERT_EQ(select.size(), 2u);
    EXPECT_NEAR(T(select[0]), 5 + kFrame, 1.5 * kFrame);
    // The start interstitial loads after the game select has come, and is never shown.
    const json* late = FirstOf(Logs(trace, "Handle StartInterstitial AdLoaded event received"));
    ASSERT_TRUE(late);
    EXPECT_GT(T(late), T(select[0]));
    EXPECT_TRUE(Ads(trace, "interstitial", "show").empty());
    EXPECT_TRUE(Ads(trace, "interstitial", "opened").empty());

    // The banner loads while the Quenby menu, laid out before it, is open: it stays hidden
    // there, so the top of the back button takes the tap, and shows with the next scene, which
    // makes room for it.
    const json* menu = FirstOf(Scenes(trace, "Scenes/Quenby/MainMenu"));
    Events loaded = Ads(trace, "banner", "loaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_GT(T(loaded[0]), T(menu));
    EXPECT_LT(T(loaded[0]), T(select[1]));
    Events hidden = Ads(trace, "banner", "hide");
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(Frame(hidden[0]), Frame(loaded[0]));
    EXPECT_TRUE(Ads(trace, "banner", "opened").empty());
    EXPECT_EQ(Animations(trace, "Canvas/LoadingHolder/Curtain", "LoadingArriving").size(), 1u);
    Events shown = Ads(trace, "banner", "show");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(Frame(shown[1]), Frame(select[1]));
    const json* room = FirstOf(Logs(trace, kRoomForTheBanner));
    ASSERT_TRUE(room);
    EXPECT_EQ(Frame(room), Frame(select[1]));
    EXPECT_LT(IndexOf(trace, room), IndexOf(trace, shown[1]));
}

// --- fill: one level interstitial per run
// ---------------------------------------------------------

TEST(AdvertRun, LeavingTheQuenbyStageTwiceShowsOneLevelInterstitial) {
    Folder folder;
    Trace trace =
        folder.Run("QuenbyLeavesTwice.txt", "--scene Scenes/Quenby/MainStage --ads fill", 20);
    size_t asked = 0, shown = 0, opened = 0, closed = 0;
    for (const json& e : trace) {
        asked += e["ev"] == "log" && e["text"] == "ShowInterstial";
        if (e["ev"] != "ad" || e["kind"] != "interstitial")
            continue;
        shown += e["op"] == "show";
        opened += e["op"] == "opened";
        closed += e["op"] == "closed";
    }
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(opened, 1u);
    // Closed by its corner control before it would have closed by itself.
    EXPECT_EQ(closed, 1u);
}

// The same leaves with a network that never fills, fails every load, or loads slowly: each leave
// still goes on to the Quenby menu, and no advert is left on screen.
class AdvertRunFaults : public ::testing::TestWithParam<const char*> {};

TEST_P(AdvertRunFaults, LeavingTheQuenbyStageGoesOnWhateverTheNetworkDoes) {
    Folder folder;
    Trace trace =
        folder.Run("QuenbyLeavesTwice.txt",
                   std::string("--scene Scenes/Quenby/MainStage --ads ") + GetParam(), 20);
    size_t asked = 0, onward = 0, opened = 0, closed = 0;
    for (const json& e : trace) {
        asked += e["ev"] == "log" && e["text"] == "ShowInterstial";
        onward += e["ev"] == "scene" && e["path"] == "Scenes/Quenby/MainMenu";
        if (e["ev"] == "ad" && e["kind"] == "interstitial") {
            opened += e["op"] == "opened";
            closed += e["op"] == "closed";
        }
    }
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(onward, 2u) << "each leave goes on to the next scene";
    EXPECT_EQ(opened, closed) << "no advert left on screen";
    if (std::string(GetParam()) != "slow") {
        EXPECT_EQ(opened, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(NoFillFailSlow, AdvertRunFaults,
                         ::testing::Values("nofill", "fail", "slow"));

}  // namespace
