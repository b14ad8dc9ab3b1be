// The Tavrel stage's whole-hand playthrough (tests/content/TavrelStagePlaythrough.txt) played in
// the program with a child's stumbles put in at every step: touching each done tool again,
// tapping each control twice, holding a tool for as long as a dressing sets, changing the page
// while a routine runs, releasing over a popup, and tapping Home and then a tool. After each
// stumble the phase the playthrough is in is restored and the playthrough goes on; it must still
// treat the whole hand, every operation counted, with no warning, and the stage's invariants
// must hold every frame.
//
// CLINIC_PERTURBED_REPEATS (default 1) plays each run that many times more, with the stumbles in
// a different order of tools and targets (a longer run for the note).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../StageInvariants.h"
#include "../tavrel/TavrelInTreatment.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Log.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"
#include "stage/ItemDrag.h"
#include "stage/TreatmentStage.h"
#include "tavrel/Bandage.h"

namespace {

namespace fs = std::filesystem;
using Platform::SceneObject;
using Platform::World;
using HealingItem = Common::MainStage::Item::Base::HealingItem;
using ItemDrag = Common::MainStage::Item::Base::ItemDrag;

constexpr int kWidth = 1280, kHeight = 720;
constexpr const char* kTreated = "Tavrel MainStageManager: the hand is treated";
constexpr const char* kOperation = "Tavrel MainStageManager: operation ";
// Every operation of the hand: five, five and one.
constexpr int kOperations = 11;

fs::path ProjectRoot() {
    const std::string roots = CLINIC_ASSET_ROOTS;
    return fs::path(roots.substr(0, roots.find(':'))).parent_path();
}

// One step of the playthrough: a gesture begun with the pointer up, and what follows it until
// the next such gesture (its waits, a held tool's moves and its release).
struct Step {
    std::vector<std::string> lines;
    int phaseAfter = 0;  // the phase the playthrough is in once the step has played
};

std::vector<Step> PlaythroughSteps() {
    std::ifstream in(ProjectRoot() / "tests/content/TavrelStagePlaythrough.txt");
    std::vector<Step> steps(1);
    bool held = false;
    int phase = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("screenshot", 0) == 0)
            continue;
        const bool gesture = line.rfind("drag", 0) == 0 || line.rfind("rub", 0) == 0 ||
                             line.rfind("tap", 0) == 0 || line.rfind("press", 0) == 0;
        if (gesture && !held && !steps.back().lines.empty())
            steps.push_back({{}, phase});
        if (line.rfind("press", 0) == 0)
            held = true;
        if (line.rfind("release", 0) == 0)
            held = false;
        if (line == "tap Canvas/TopMenu/NextButton")
            ++phase;
        steps.back().lines.push_back(line);
        steps.back().phaseAfter = phase;
    }
    return steps;
}

// --- what the stumbles see of the stage --------------------------------------------------------

std::string At(World& world, const SceneObject& o) {
    std::optional<Platform::Vec2> p = Platform::ScriptPlayer::ScreenPositionOf(world, o.Path());
    if (!p)
        return "@0,0";
    return "@" + std::to_string(static_cast<int>(p->x)) + "," +
           std::to_string(static_cast<int>(p->y));
}

// The tools on the page shown, in tray order.
std::vector<HealingItem*> ToolsShown(World& world) {
    std::vector<HealingItem*> tools;
    for (HealingItem* tool : world.FindAll<HealingItem>())
        if (auto* drag = tool->GetComponent<ItemDrag>(); drag && drag->Enabled())
            tools.push_back(tool);
    return tools;
}

// The injuries on the side of the hand shown, still waiting for a tool.
std::vector<SceneObject*> InjuriesShown(World& world) {
    std::vector<SceneObject*> injuries;
    for (HealingItem* tool : world.FindAll<HealingItem>(true))
        for (const auto& injury : tool->injuriesToMaintain)
            if (SceneObject* i = injury.Get(); i && i->ActiveInHierarchy())
                injuries.push_back(i);
    return injuries;
}

SceneObject* HandSideShown(World& world) {
    for (const char* side : {"Canvas/Hand/Front", "Canvas/Hand/Back"})
        if (SceneObject* o = world.Find(side); o && o->ActiveInHierarchy())
            return o;
    return nullptr;
}

Platform::PanelGroup* OpenPopup(World& world) {
    auto* host = Common::MainStage::PopupHost::Of(world);
    return host ? host->CurrentlyOpenPopup() : nullptr;
}

// The buttons that take a press now, outside `except`; the controls that leave the stage are
// left to the Home stumble.
std::vector<SceneObject*> ControlsShown(World& world, const SceneObject* except) {
    std::vector<SceneObject*> controls;
    world.ForEachObject([&](SceneObject& o) {
        auto* button = o.GetComponent<Platform::Button>();
        if (!button || !o.ActiveInHierarchy() || !button->IsInteractable())
            return true;
        for (const SceneObject* p = &o; p; p = p->Parent())
            if (p == except)
                return true;
        if (o.Name() == "HomeButton" || o.Name() == "NextPatientButton")
            return true;
        std::optional<Platform::Vec2> at =
            Platform::ScriptPlayer::ScreenPositionOf(world, o.Path());
        if (at && at->x >= 0 && at->y >= 0 && at->x < kWidth && at->y < kHeight)
            controls.push_back(&o);
        return true;
    });
    return controls;
}

// --- the stumbles ---------------------------------------------------------------------------

enum class Stumble {
    DoneToolsAgain,
    DoubleTaps,
    HoldThroughClock,
    PageDuringRoutine,
    ReleaseOverPopup
};

const char* NameOf(Stumble s) {
    switch (s) {
        case Stumble::DoneToolsAgain:
            return "DoneToolsAgain";
        case Stumble::DoubleTaps:
            return "DoubleTaps";
        case Stumble::HoldThroughClock:
            return "HoldThroughClock";
        case Stumble::PageDuringRoutine:
            return "PageDuringRoutine";
        case Stumble::ReleaseOverPopup:
            return "ReleaseOverPopup";
    }
    return "";
}

// The script of a stumble, from the stage as it is now. `turn` varies the choice of targets.
std::string StumbleScript(World& world, Stumble s, int turn) {
    std::ostringstream out;
    Platform::PanelGroup* popup = OpenPopup(world);
    switch (s) {
        case Stumble::DoneToolsAgain: {
            // Each finished tool onto the hand and onto an injury that still waits.
            std::vector<SceneObject*> injuries = InjuriesShown(world);
            SceneObject* side = HandSideShown(world);
            for (HealingItem* tool : ToolsShown(world)) {
                if (!tool->AreAllInjuriesHealed())
                    continue;
                if (side)
                    out << "drag " << tool->Object().Path() << " to " << At(world, *side)
                        << " over 0.4 hold 0.3\nwait 0.8\n";
                if (!injuries.empty())
                    out << "drag " << tool->Object().Path() << " to "
                        << At(world, *injuries[static_cast<size_t>(turn) % injuries.size()])
                        << " over 0.4 hold 0.6\nwait 0.8\n";
            }
            break;
        }
        case Stumble::DoubleTaps:
            // Every control that takes a press, twice in quick succession; with a popup open,
            // those outside it (which the popup must block).
            for (SceneObject* control : ControlsShown(world, popup ? &popup->Object() : nullptr))
                out << "tap " << At(world, *control) << "\nwait 0.05\ntap " << At(world, *control)
                    << "\nwait 0.3\n";
            for (HealingItem* tool : ToolsShown(world))
                if (tool->AreAllInjuriesHealed())
                    out << "tap " << tool->Object().Path() << "\nwait 0.05\ntap "
                        << tool->Object().Path() << "\nwait 0.3\n";
            out << "wait 0.8\n";
            break;
        case Stumble::HoldThroughClock: {
            // A tool picked up and held off the hand for longer than a dressing sets.
            std::vector<HealingItem*> tools = ToolsShown(world);
            if (popup || tools.empty())
                break;
            HealingItem* tool = tools[static_cast<size_t>(turn) % tools.size()];
            out << "press " << tool->Object().Path() << "\nmove @120,200 0.4\nwait "
                << Tavrel::Items::Bandage::SetSeconds + 0.5 << "\nrelease\nwait 1\n";
            break;
        }
        case Stumble::PageDuringRoutine: {
            auto* stage = Common::MainStage::TreatmentStage::Of(world);
            const bool last = stage && stage->CurrentPhase() == 2;
            out << "tap Canvas/TopMenu/" << (last ? "PreviousButton" : "NextButton")
                << "\nwait 0.3\n";
            break;
        }
        case Stumble::ReleaseOverPopup: {
            if (popup) {
                // Pressed on one of the popup's controls, released over another: nothing.
                std::vector<SceneObject*> inside;
                popup->Object().ForEachInSubtree([&](SceneObject& o) {
                    if (o.GetComponent<Platform::Button>() && o.ActiveInHierarchy())
                        inside.push_back(&o);
                });
                if (inside.size() >= 2) {
                    const size_t a = static_cast<size_t>(turn) % inside.size();
                    out << "press " << At(world, *inside[a]) << "\nmove "
                        << At(world, *inside[(a + 1) % inside.size()])
                        << " 0.3\nrelease\nwait 0.5\n";
                }
                break;
            }
            // A finished tool let go where the popups show.
            for (HealingItem* tool : ToolsShown(world))
                if (tool->AreAllInjuriesHealed()) {
                    out << "drag " << tool->Object().Path() << " to @" << kWidth / 2 << ","
                        << kHeight / 2 << " over 0.4\nwait 0.8\n";
                    break;
                }
            break;
        }
    }
    return out.str();
}

// Taps the phase buttons until the stage is back in `phase`, each page given its time.
std::string RestorePhase(World& world, int phase) {
    auto* stage = Common::MainStage::TreatmentStage::Of(world);
    if (!stage)
        return "";
    std::string out;
    for (int p = stage->CurrentPhase(); p < phase; ++p)
        out += "tap Canvas/TopMenu/NextButton\nwait 1.1\n";
    for (int p = stage->CurrentPhase(); p > phase; --p)
        out += "tap Canvas/TopMenu/PreviousButton\nwait 1.1\n";
    return out;
}

// --- a run -------------------------------------------------------------------------------------

// Plays a list of script pieces, each made when its turn comes, with the invariants checked
// after every frame.
class Driver {
public:
    using Piece = std::function<std::string(World&)>;
    std::deque<Piece> pieces;
    Testing::StageInvariants invariants;
    std::vector<std::string> failures;

    bool Frame(World& world, double dt) {
        if (_frames++ > 0)
            invariants.Check(world, dt);
        while (!_player || _player->Finished()) {
            _player.reset();
            if (pieces.empty())
                return _tail-- > 0;  // the last routines end, then the run does
            std::string text = pieces.front()(world);
            pieces.pop_front();
            if (text.empty())
                continue;
            std::string error;
            _player = Platform::ScriptPlayer::Parse(text, "stumble", error);
            if (!_player) {
                failures.push_back(error + " in:\n" + text);
                return false;
            }
        }
        _player->Update(world, dt);
        if (!_player->Failure().empty()) {
            failures.push_back(_player->Failure());
            return false;
        }
        return true;
    }

private:
    std::optional<Platform::ScriptPlayer> _player;
    int _frames = 0;
    int _tail = 8 * 60;
};

struct Outcome {
    int status = -1;
    std::vector<std::string> problems;  // warnings, errors, script failures, invariants
    int operations = 0;
    int treated = 0;
    std::string lastScene;
};

Outcome Play(Driver& driver) {
    App::Options options;
    options.headless = true;
    options.scene = "Scenes/Tavrel/MainStage";
    options.game = App::StartGame::Tavrel;
    options.seed = 1;
    options.seconds = 3600;
    options.ads = App::AdsBehaviour::NoFill;
    options.width = kWidth;
    options.height = kHeight;
    const fs::path prefs =
        fs::temp_directory_path() / ("clinic-perturbed-" + std::to_string(getpid()));
    options.prefs = prefs.string();
    driver.invariants.AddInTreatmentProbe(Testing::TavrelInTreatment);
    Outcome outcome;
    const int sink = Platform::Log::AddSink([&](Platform::LogLevel level, std::string_view text) {
        if (level != Platform::LogLevel::Info)
            outcome.problems.push_back(std::string(Platform::LogLevelName(level)) + ": " +
                                       std::string(text));
        else if (text.rfind(kOperation, 0) == 0)
            ++outcome.operations;
        else if (text == kTreated)
            ++outcome.treated;
    });
    App::Application app(options);
    app.SetFrameHook([&](World& world, double dt) {
        const bool go = driver.Frame(world, dt);
        outcome.lastScene = world.ActiveScene().Path();
        return go;
    });
    outcome.status = app.Run();
    Platform::Log::RemoveSink(sink);
    std::error_code ec;
    fs::remove(prefs, ec);
    for (const std::string& f : driver.failures)
        outcome.problems.push_back(f);
    for (const std::string& f : driver.invariants.Failures())
        outcome.problems.push_back("invariant: " + f);
    return outcome;
}

int Repeats() {
    const char* value = std::getenv("CLINIC_PERTURBED_REPEATS");
    return value && std::atoi(value) > 0 ? std::atoi(value) : 1;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

class TavrelPerturbed : public ::testing::TestWithParam<Stumble> {};

TEST_P(TavrelPerturbed, EachStumbleAtEveryStepStillTreatsTheWholeHand) {
    const std::vector<Step> steps = PlaythroughSteps();
    ASSERT_GT(steps.size(), 20u);
    for (int repeat = 0; repeat < Repeats(); ++repeat) {
        SCOPED_TRACE("repeat " + std::to_string(repeat));
        Driver driver;
        int turn = repeat;
        int phase = 0;
        for (const Step& step : steps) {
            const Stumble stumble = GetParam();
            // The page changes right after the step's gesture, while its routine runs; the other
            // stumbles come before the step.
            if (stumble != Stumble::PageDuringRoutine) {
                driver.pieces.push_back(
                    [stumble, t = turn++](World& w) { return StumbleScript(w, stumble, t); });
                driver.pieces.push_back([phase](World& w) { return RestorePhase(w, phase); });
            }
            std::string text;
            bool held = false;
            for (const std::string& line : step.lines) {
                text += line + "\n";
                held = (held || line.rfind("press", 0) == 0) && line.rfind("release", 0) != 0;
                const bool acted = line.rfind("drag", 0) == 0 || line.rfind("rub", 0) == 0 ||
                                   line.rfind("tap", 0) == 0 || line.rfind("release", 0) == 0;
                if (stumble == Stumble::PageDuringRoutine && acted && !held) {
                    driver.pieces.push_back([text](World&) { return text; });
                    driver.pieces.push_back(
                        [stumble, t = turn++](World& w) { return StumbleScript(w, stumble, t); });
                    const int after = line == "tap Canvas/TopMenu/NextButton" ? phase + 1 : phase;
                    driver.pieces.push_back([after](World& w) { return RestorePhase(w, after); });
                    text.clear();
                }
            }
            if (!text.empty())
                driver.pieces.push_back([text](World&) { return text; });
            phase = step.phaseAfter;
        }
        Outcome outcome = Play(driver);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.problems.empty()) << Joined(outcome.problems);
        EXPECT_EQ(outcome.treated, 1) << "the hand was not treated";
        EXPECT_EQ(outcome.operations, kOperations);
        std::printf("perturbed Tavrel run %s (repeat %d): %zu steps, %d operations, %s\n",
                    NameOf(GetParam()), repeat, steps.size(), outcome.operations,
                    outcome.problems.empty() ? "no problem" : "problems");
    }
}

INSTANTIATE_TEST_SUITE_P(Stumbles, TavrelPerturbed,
                         ::testing::Values(Stumble::DoneToolsAgain, Stumble::DoubleTaps,
                                           Stumble::HoldThroughClock, Stumble::PageDuringRoutine,
                                           Stumble::ReleaseOverPopup),
                         [](const ::testing::TestParamInfo<Stumble>& info) {
                             return std::string(NameOf(info.param));
                         });

// Home tapped at a step, and a tool picked up and dragged onto an injury at once: the stage
// leaves for the menu and the tool treats nothing on the way.
TEST(TavrelPerturbedHome, HomeAndThenAToolAtEveryStepLeavesCleanly) {
    const std::vector<Step> steps = PlaythroughSteps();
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("before step " + std::to_string(k) + ": " + steps[k].lines.front());
        Driver driver;
        for (size_t i = 0; i < k; ++i) {
            std::string text;
            for (const std::string& line : steps[i].lines)
                text += line + "\n";
            driver.pieces.push_back([text](World&) { return text; });
        }
        // With a popup open, Home is below it and takes nothing: the stage stays.
        auto popupOpen = std::make_shared<bool>(false);
        driver.pieces.push_back([popupOpen](World& w) {
            *popupOpen = OpenPopup(w) != nullptr;
            std::vector<HealingItem*> tools = ToolsShown(w);
            std::vector<SceneObject*> injuries = InjuriesShown(w);
            std::string out = "tap Canvas/HomeButton\n";
            if (!tools.empty() && !injuries.empty())
                out += "drag " + At(w, tools.front()->Object()) + " to " +
                       At(w, *injuries.front()) + " over 0.3 hold 0.5\n";
            return out + "wait 3\n";
        });
        Outcome outcome = Play(driver);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.problems.empty()) << Joined(outcome.problems);
        EXPECT_EQ(outcome.lastScene == "Scenes/Tavrel/MainStage", *popupOpen)
            << (*popupOpen ? "Home was taken through the popup" : "the stage did not leave");
    }
}

}  // namespace
