// The monkey over every scene of the scene index as it is when the tests run (scenes added later
// are covered without a change here), a few seeds each, under the sanitizers; and the soak, two
// hours of game time over the whole app in one process (CLINIC_SOAK_SECONDS; scripts/soak.sh).
//
// CLINIC_MONKEY_SEEDS (default 2) and CLINIC_MONKEY_SECONDS (game time per run, default 60) make
// a longer run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "../tavrel/TavrelInTreatment.h"
#include "Monkey.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Log.h"

namespace {

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// The scene paths of the index, read now.
std::vector<std::string> IndexScenes() {
    std::string roots = CLINIC_ASSET_ROOTS;
    std::ifstream in(roots.substr(0, roots.find(':')) + "/scenes/index.json");
    std::vector<std::string> paths;
    nlohmann::json index = nlohmann::json::parse(in, nullptr, false);
    if (index.is_object() && index["scenes"].is_array())
        for (const auto& entry : index["scenes"])
            if (entry.is_object() && entry["path"].is_string())
                paths.push_back(entry["path"].get<std::string>());
    return paths;
}

struct MonkeyRun {
    std::string scene;  // empty: the app from its first scene
    int seed;
};
void PrintTo(const MonkeyRun& run, std::ostream* out) {
    *out << run.scene << " seed " << run.seed;
}

std::vector<MonkeyRun> Runs() {
    std::vector<MonkeyRun> runs;
    for (const std::string& scene : IndexScenes())
        for (int seed = 1; seed <= EnvInt("CLINIC_MONKEY_SEEDS", 2); ++seed)
            runs.push_back({scene, seed});
    return runs;
}

const App::AdsBehaviour kAdModes[] = {App::AdsBehaviour::Fill, App::AdsBehaviour::NoFill,
                                      App::AdsBehaviour::Fail, App::AdsBehaviour::Slow};

// Plays the app under the monkey; the monkey's findings, the exit status and what it reached.
struct Outcome {
    int status = -1;
    std::vector<std::string> failures;
    Testing::Monkey* monkey = nullptr;
};

int Play(const MonkeyRun& run, double seconds, Testing::Monkey& monkey,
         const std::function<void(double)>& everyFrame = nullptr) {
    App::Options options;
    options.headless = true;
    options.scene = run.scene;
    options.seed = static_cast<uint64_t>(run.seed);
    options.seconds = seconds;
    options.ads = kAdModes[run.seed % 4];
    if (const char* trace = std::getenv("CLINIC_MONKEY_TRACE"))  // to look into a finding
        options.trace = trace;
    int sink = Platform::Log::AddSink(
        [&](Platform::LogLevel level, std::string_view text) { monkey.OnLog(level, text); });
    App::Application app(options);
    double time = 0;
    app.SetFrameHook([&](Platform::World& world, double dt) {
        time += dt;
        if (everyFrame)
            everyFrame(time);
        return monkey.Frame(world, dt);
    });
    int status = app.Run();
    Platform::Log::RemoveSink(sink);
    return status;
}

class MonkeyTest : public ::testing::TestWithParam<MonkeyRun> {};

TEST_P(MonkeyTest, PlaysWithoutAnErrorALockAnOverlayOrAPopupLeftBehind) {
    const MonkeyRun& run = GetParam();
    const double seconds = EnvInt("CLINIC_MONKEY_SECONDS", 60);
    Testing::Monkey monkey(static_cast<uint64_t>(run.seed) * 7919);
    monkey.Invariants().AddInTreatmentProbe(Testing::TavrelInTreatment);
    const int status = Play(run, seconds, monkey);
    EXPECT_EQ(status, 0);
    for (const std::string& failure : monkey.Failures())
        ADD_FAILURE() << failure;
    std::string popups;
    for (const std::string& p : monkey.PopupsOpened())
        popups += " " + p;
    std::string scenes;
    for (const std::string& s : monkey.ScenesSeen())
        scenes += " " + s;
    std::printf(
        "monkey %s seed %d: %.0f s of game time, %d gestures; scenes:%s; popups opened (%zu):%s\n",
        run.scene.c_str(), run.seed, seconds, monkey.Gestures(), scenes.c_str(),
        monkey.PopupsOpened().size(), popups.c_str());
}

INSTANTIATE_TEST_SUITE_P(IndexScenes, MonkeyTest, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<MonkeyRun>& info) {
                             std::string name;
                             for (char c : info.param.scene)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_seed" + std::to_string(info.param.seed);
                         });

// Resident memory of this process, in kilobytes.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Eleven minutes of game time in the tests (about 25 s), two hours with scripts/soak.sh
// (CLINIC_SOAK_SECONDS).
TEST(MonkeySoak, TheWholeAppKeepsItsMemory) {
    const int seconds = EnvInt("CLINIC_SOAK_SECONDS", 660);
    Testing::Monkey monkey(2024);
    monkey.Invariants().AddInTreatmentProbe(Testing::TavrelInTreatment);
    long atTenMinutes = 0;
    int nextMark = 300;  // resident memory every five minutes of game time
    const int status = Play({"", 3}, seconds, monkey, [&](double time) {
        if (time < nextMark)
            return;
        const long kb = ResidentKilobytes();
        if (nextMark == 600)
            atTenMinutes = kb;
        std::printf("soak: %d s of game time, %ld kB resident\n", nextMark, kb);
        std::fflush(stdout);
        nextMark += 300;
    });
    const long atEnd = ResidentKilobytes();
    std::printf("soak: end at %d s, %ld kB resident (%ld kB at 10 min)\n", seconds, atEnd,
                atTenMinutes);
    EXPECT_EQ(status, 0);
    for (const std::string& failure : monkey.Failures())
        ADD_FAILURE() << failure;
    EXPECT_GT(atTenMinutes, 0) << "the soak lasts ten minutes at least";
    EXPECT_LE(atEnd, atTenMinutes * 105 / 100)
        << "memory grew by more than 5 % after the first ten minutes";
}

}  // namespace
