// The advert service in the clinic program itself: the simulated network of --ads read from the
// trace of a scripted run on the Quenby stage.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> RunScript(const std::string& script, const std::string& args) {
    fs::path folder = fs::temp_directory_path() / ("clinic-adverts-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path trace = folder / "trace.jsonl";
    std::string command = "cd '" + folder.string() + "' && '" + CLINIC_PROGRAM +
                          "' --headless --seed 5 --seconds 20 --trace trace.jsonl --script '" +
                          std::string(CLINIC_CONTENT_DIR) + "/" + script + "' " + args +
                          " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<json> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            events.push_back(json::parse(line));
    fs::remove_all(folder);
    return events;
}

// "kind op" of every advert event, in order.
std::vector<std::string> Adverts(const std::vector<json>& trace) {
    std::vector<std::string> out;
    for (const json& e : trace)
        if (e["ev"] == "ad")
            out.push_back(e["kind"].get<std::string>() + " " + e["op"].get<std::string>());
    return out;
}

TEST(AdvertRun, LeavingTheQuenbyStageTwiceShowsOneLevelInterstitial) {
    std::vector<json> trace =
        RunScript("QuenbyLeavesTwice.txt", "--scene Scenes/Quenby/MainStage --ads fill");
    std::vector<std::string> ads = Adverts(trace);
    ASSERT_GE(ads.size(), 2u);
    // The child-directed audience before the first request.
    EXPECT_EQ(ads[0], "config set");
    EXPECT_EQ(ads[1], "interstitial load");
    for (const json& e : trace)
        if (e["ev"] == "ad" && e["kind"] == "config") {
            EXPECT_EQ(e["childDirected"], true);
            EXPECT_EQ(e["underAgeOfConsent"], true);
            EXPECT_EQ(e["maxContentRating"], "G");
            EXPECT_EQ(e["personalised"], false);
        }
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
// still goes on to the next scene (while the menu is not in the build, its load is refused with
// "no scene named"), and no advert is left on screen.
class AdvertRunFaults : public ::testing::TestWithParam<const char*> {};

TEST_P(AdvertRunFaults, LeavingTheQuenbyStageGoesOnWhateverTheNetworkDoes) {
    std::vector<json> trace =
        RunScript("QuenbyLeavesTwice.txt",
                  std::string("--scene Scenes/Quenby/MainStage --ads ") + GetParam());
    size_t asked = 0, onward = 0, opened = 0, closed = 0;
    for (const json& e : trace) {
        asked += e["ev"] == "log" && e["text"] == "ShowInterstial";
        onward += e["ev"] == "scene" && e["path"] != "Scenes/Quenby/MainStage";
        onward += e["ev"] == "log" && e["text"].get<std::string>().rfind("no scene named", 0) == 0;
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
