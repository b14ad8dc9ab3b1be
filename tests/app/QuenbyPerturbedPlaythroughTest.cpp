// The Quenby whole treatment (tests/content/QuenbyWholeTreatment.txt) played with a child's
// stumbles injected after its commands: every done tool touched again, each tap given twice, a
// tool pressed and held through the next lock of the tray, a release over a popup's control, and
// Home tapped and then a tool. After each stumble the treatment goes on; it must still finish the
// patient (all seven badges, then the patient selection) with no warning and with the stage
// invariants holding every frame. A Home stumble ends the treatment: the stage must leave for
// the home menu cleanly instead.
//
// In CI each stumble but Home runs once, injected after every command, and Home after a sample of
// the commands (CLINIC_PERTURBED_STRIDE, default 25). CLINIC_PERTURBED_ALL=1 adds one run per
// stumble and command, each injected at that command alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "StagePlay.h"
#include "platform/core/ScriptPlayer.h"
#include "quenby/stage/MainStageManager.h"
#include "quenby/tools/ParkingItem.h"
#include "stage/HealingItem.h"
#include "stage/ItemDrag.h"

namespace {

using Common::MainStage::Item::Base::HealingItem;
using Common::MainStage::Item::Base::ItemDrag;
using Platform::SceneObject;
using Platform::World;
using Testing::StagePlay;

enum class Stumble { TouchDoneTools, TapTwice, HoldThroughLock, ReleaseOverAControl, HomeThenTool };
const char* const kNames[] = {"TouchDoneTools", "TapTwice", "HoldThroughLock",
                              "ReleaseOverAControl", "HomeThenTool"};

const std::string kToolsPath = "Canvas/ItemsHolder/Tray/Tools";

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

Quenby::MainStage::MainStageManager* Stage() {
    return Quenby::MainStage::MainStageManager::Instance.Get();
}

bool IsWait(const std::string& line) {
    return line.rfind("wait", 0) == 0;
}

std::string At(World& world, const SceneObject& o) {
    std::optional<Platform::Vec2> p = Platform::ScriptPlayer::ScreenPositionOf(world, o.Path());
    return p ? "@" + std::to_string(p->x) + "," + std::to_string(p->y) : "";
}

// The tray's tools on the page shown now.
std::vector<SceneObject*> ShownTools(World& world) {
    std::vector<SceneObject*> out;
    if (SceneObject* tools = world.Find(kToolsPath))
        for (const auto& tool : tools->Children())
            if (tool->ActiveInHierarchy())
                out.push_back(tool.get());
    return out;
}

// No stumble while the pointer is held by the script (one finger), nor while the calibration's
// sweep runs: its shots are timed to the aim, which does not wait.
bool MayStumble(World& world) {
    if (world.GetInput().PointerHeld() || !Stage())
        return false;
    if (Platform::PanelGroup* open = Stage()->CurrentlyOpenPopup();
        open && open->Object().Name() == "EyeCalibrationPopup")
        return false;
    SceneObject* calibrator = world.Find(kToolsPath + "/Calibrator");
    auto* parking =
        calibrator ? calibrator->GetComponent<Quenby::MainStage::Item::ParkingItem>() : nullptr;
    return !(parking && parking->IsParking());
}

// Presses `from`, holds while `hold` says so (at most `limit` s), glides to `to`, releases.
void HoldAndRelease(StagePlay& play, Platform::Vec2 from, Platform::Vec2 to,
                    std::function<bool(World&, double held)> hold, double limit) {
    auto held = std::make_shared<double>(-1);
    play.drivers.push_back(std::make_unique<Testing::CallDriver>([=](World& world, double dt) {
        Platform::Input& input = world.GetInput();
        if (*held < 0) {
            input.QueuePointerDown(from);
            *held = 0;
            return true;
        }
        *held += dt;
        const float f = static_cast<float>(std::min(1.0, *held / limit));
        input.QueuePointerMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        if (*held < limit && hold(world, *held))
            return true;
        input.QueuePointerUp(to);
        return false;
    }));
}

// Queues the stumble after `line` (the command just played).
void Inject(StagePlay& play, World& world, Stumble stumble, const std::string& line) {
    if (!MayStumble(world))
        return;
    const size_t before = play.drivers.size();
    struct Count {
        StagePlay& play;
        size_t before;
        ~Count() {
            if (play.drivers.size() > before)
                ++play.stumbles;
        }
    } count{play, before};
    const bool popupOpen = Stage()->CurrentlyOpenPopup() != nullptr;
    switch (stumble) {
        case Stumble::TouchDoneTools: {
            if (popupOpen)
                return;  // the popup covers the tray
            std::string text;
            for (SceneObject* tool : ShownTools(world)) {
                auto* healing = tool->GetComponent<HealingItem>();
                if (!healing || !(healing->IsFinishing() || healing->ItemDone()))
                    continue;
                std::vector<std::string> targets;
                for (const auto& injury : healing->injuriesToMaintain)
                    if (injury && injury->ActiveInHierarchy())
                        targets.push_back(injury->Path());
                if (targets.empty())
                    targets.push_back("@640,360");
                for (const std::string& target : targets)
                    text += "drag " + tool->Path() + " to " + target + " over 0.2 hold 0.1\n";
            }
            if (!text.empty())
                play.Script(text);
            return;
        }
        case Stumble::TapTwice: {
            // The same place again: what was tapped may have gone with the first tap.
            const Platform::Vec2 at = world.GetInput().PointerPosition();
            if (line.rfind("tap ", 0) == 0)
                play.Script("tap @" + std::to_string(at.x) + "," + std::to_string(at.y));
            return;
        }
        case Stumble::HoldThroughLock: {
            if (popupOpen)
                return;
            for (SceneObject* tool : ShownTools(world)) {
                auto* drag = tool->GetComponent<ItemDrag>();
                auto* healing = tool->GetComponent<HealingItem>();
                if (!drag || !drag->Enabled() || (healing && healing->IsFinishing()))
                    continue;
                std::optional<Platform::Vec2> from =
                    Platform::ScriptPlayer::ScreenPositionOf(world, tool->Path());
                if (!from)
                    return;
                // Held until the tray locks (every shown tool's drag off), then a moment more;
                // at most 1.5 s when no lock comes.
                auto lockedFor = std::make_shared<double>(0);
                HoldAndRelease(
                    play, *from, {from->x + 120, from->y + 260},
                    [lockedFor](World& w, double) {
                        bool locked = true;
                        for (SceneObject* t : ShownTools(w))
                            if (auto* d = t->GetComponent<ItemDrag>(); d && d->Enabled())
                                locked = false;
                        if (locked)
                            *lockedFor += 1.0 / 60;
                        return *lockedFor < 0.3;
                    },
                    1.5);
                return;
            }
            return;
        }
        case Stumble::ReleaseOverAControl: {
            // A tool of the open popup (or of the tray), let go over a control it did not press:
            // the popup's own close or continue, or the settings.
            SceneObject* scope =
                popupOpen ? &Stage()->CurrentlyOpenPopup()->Object() : world.Find(kToolsPath);
            SceneObject* tool = nullptr;
            SceneObject* control = nullptr;
            if (scope)
                scope->ForEachInSubtree([&](SceneObject& o) {
                    if (!o.ActiveInHierarchy())
                        return;
                    if (auto* d = o.GetComponent<ItemDrag>(); d && d->Enabled() && !tool)
                        tool = &o;
                    if (auto* b = o.GetComponent<Platform::Button>();
                        b && b->IsInteractable() && !control && popupOpen)
                        control = &o;
                });
            if (!popupOpen)
                control = world.Find("Canvas/SettingsHolder/Settings/OpenButton");
            if (!tool || !control || At(world, *tool).empty() || At(world, *control).empty())
                return;
            play.Script("press " + At(world, *tool) + "\nmove " + At(world, *control) +
                        " 0.3\nrelease\nwait 0.2\n");
            return;
        }
        case Stumble::HomeThenTool: {
            std::string text =
                "tap Canvas/SettingsHolder/Settings/OpenButton\nwait 0.8\n"
                "tap Canvas/SettingsHolder/Settings/Panel/HomeButton\n";
            for (SceneObject* tool : ShownTools(world))
                if (auto* d = tool->GetComponent<ItemDrag>(); d && d->Enabled()) {
                    text += "drag " + tool->Path() + " to @640,330 over 0.25 hold 0.2\n";
                    break;
                }
            play.Script(text + "wait 3\n");
            return;
        }
    }
}

// Plays the treatment with `stumble` after the commands `at` says yes to. With `stopAfter`, the
// script stops after that command (a Home stumble ends the treatment).
void Perturb(StagePlay& play, Stumble stumble, std::function<bool(size_t command)> at,
             std::optional<size_t> stopAfter = std::nullopt) {
    auto lines = std::make_shared<std::vector<std::string>>(Testing::QuenbyWholeTreatmentLines());
    auto next = std::make_shared<size_t>(0);
    auto command = std::make_shared<size_t>(0);
    play.next = [&play, lines, next, command, stumble, at, stopAfter](World&) {
        if (*next >= lines->size())
            return;
        const std::string line = (*lines)[(*next)++];
        play.Script(line);
        if (IsWait(line) || line.rfind("screenshot", 0) == 0 || line == "quit")
            return;
        const size_t index = (*command)++;
        if (stopAfter && index == *stopAfter)
            *next = lines->size();
        if (!at(index))
            return;
        play.Call([&play, stumble, line](World& world, double) {
            Inject(play, world, stumble, line);
            return false;
        });
    };
}

size_t CommandCount() {
    size_t n = 0;
    for (const std::string& line : Testing::QuenbyWholeTreatmentLines())
        n += IsWait(line) || line.rfind("screenshot", 0) == 0 || line == "quit" ? 0 : 1;
    return n;
}

// The patient is finished: seven badges, then the patient selection, and nothing went wrong.
void ExpectFinished(const StagePlay& play) {
    EXPECT_EQ(play.status, 0);
    EXPECT_EQ(play.Toggles("Canvas/Popups/BadgesPopup", true).size(), 7u) << play.Problems();
    EXPECT_EQ(play.Events("scene", "path", "Scenes/Quenby/PatientSelect").size(), 1u)
        << play.Problems();
    EXPECT_TRUE(play.invariants.Failures().empty()) << play.Problems();
    EXPECT_TRUE(play.warnings.empty()) << play.Problems();
    EXPECT_TRUE(play.scriptFailure.empty()) << play.scriptFailure;
}

class QuenbyPerturbedPlaythrough : public testing::TestWithParam<int> {};

TEST_P(QuenbyPerturbedPlaythrough, FinishesThePatientWithTheStumbleAfterEveryCommand) {
    const auto stumble = static_cast<Stumble>(GetParam());
    StagePlay play;
    Perturb(play, stumble, [](size_t) { return true; });
    play.Run();
    ExpectFinished(play);
    std::printf("perturbed %s after every command: %d stumbles, %.0f s of game time\n",
                kNames[GetParam()], play.stumbles, play.time);
}

INSTANTIATE_TEST_SUITE_P(Stumbles, QuenbyPerturbedPlaythrough, testing::Values(0, 1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kNames[info.param]);
                         });

// Home, then a tool, after a command: the stage leaves for the home menu once, opens no popup on
// the way and picks up no tool, with no warning.
void ExpectLeftCleanly(StagePlay& play, size_t command) {
    SCOPED_TRACE("Home after command " + std::to_string(command));
    double homeAt = -1;
    bool held = false;
    play.watch = [&](World& world, double time) {
        SceneObject* cover = world.Find("Canvas/LoadingHolder");
        auto* group = cover ? cover->GetComponent<Platform::PanelGroup>() : nullptr;
        if (homeAt < 0 && Stage() && group && group->blocksInput)
            homeAt = time;
        if (homeAt >= 0 && Stage())
            for (SceneObject* tool : ShownTools(world))
                if (auto* d = tool->GetComponent<ItemDrag>())  // in the player's hand
                    held = held || (d->isHoldingItem && d->Enabled());
    };
    play.Run();
    EXPECT_EQ(play.status, 0);
    EXPECT_TRUE(play.invariants.Failures().empty()) << play.Problems();
    EXPECT_TRUE(play.warnings.empty()) << play.Problems();
    EXPECT_TRUE(play.scriptFailure.empty()) << play.scriptFailure;
    if (homeAt < 0)
        return;  // a popup covered Home: the treatment simply stopped there
    EXPECT_FALSE(held);
    // Home, or the next patient when the stage was already on its way there: one way out.
    EXPECT_EQ(play.Events("scene", "path", "Scenes/Quenby/MainMenu").size() +
                  play.Events("scene", "path", "Scenes/Quenby/PatientSelect").size(),
              1u)
        << play.Problems();
    EXPECT_EQ(play.Events("anim", "state", "LoadingArriving").size(), 1u) << "one curtain";
    for (const nlohmann::json* e : play.Events("param"))
        if ((*e)["name"] == "IsOpen" && (*e)["value"] == 1 && (*e)["t"].get<double>() > homeAt &&
            (*e)["object"].get<std::string>().rfind("Canvas/Popups/", 0) == 0)
            ADD_FAILURE() << "a popup opened while the stage was leaving: " << e->dump();
}

TEST(QuenbyPerturbedPlaythroughHome, LeavesCleanlyWhereverHomeIsTapped) {
    const size_t commands = CommandCount();
    const size_t stride = static_cast<size_t>(EnvInt("CLINIC_PERTURBED_STRIDE", 25));
    int runs = 0;
    for (size_t command = 3; command < commands; command += stride) {
        StagePlay play;
        Perturb(
            play, Stumble::HomeThenTool, [command](size_t i) { return i == command; }, command);
        ExpectLeftCleanly(play, command);
        ++runs;
    }
    std::printf("perturbed HomeThenTool: %d runs of %zu commands\n", runs, commands);
}

// The long run: each stumble after each command on its own (CLINIC_PERTURBED_KIND=k, 0 to 4 in
// the order of kNames, runs one stumble only).
TEST(QuenbyPerturbedPlaythroughLong, EveryStumbleAfterEveryCommandOnItsOwn) {
    if (EnvInt("CLINIC_PERTURBED_ALL", 0) == 0)
        GTEST_SKIP() << "a long run only with CLINIC_PERTURBED_ALL=1";
    const char* only = std::getenv("CLINIC_PERTURBED_KIND");
    const size_t commands = CommandCount();
    int runs = 0, passed = 0;
    for (int kind = 0; kind < 5; ++kind) {
        if (only && std::atoi(only) != kind)
            continue;
        for (size_t command = 0; command < commands; ++command) {
            SCOPED_TRACE(std::string(kNames[kind]) + " after command " + std::to_string(command));
            StagePlay play;
            const bool home = static_cast<Stumble>(kind) == Stumble::HomeThenTool;
            Perturb(
                play, static_cast<Stumble>(kind), [command](size_t i) { return i == command; },
                home ? std::optional<size_t>(command) : std::nullopt);
            const size_t failuresBefore =
                testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            if (home) {
                ExpectLeftCleanly(play, command);
            } else {
                play.Run();
                ExpectFinished(play);
            }
            const size_t failuresAfter =
                testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            ++runs;
            if (failuresAfter == failuresBefore)
                ++passed;
            else
                std::printf("perturbed %s after command %zu failed\n", kNames[kind], command);
        }
    }
    std::printf("perturbed, each stumble on its own: %d of %d runs passed\n", passed, runs);
}

}  // namespace
