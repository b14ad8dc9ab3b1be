#pragma once
// Plays a scene in-process, headless, driven by a queue of drivers that act on the world before
// each frame (script texts, or code that watches the game and answers it), with the stage
// invariants checked every frame and every warning, error and trace event kept. The treatment
// playthroughs and the stumbles a child makes are built on it.

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "StageInvariants.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Log.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/World.h"

namespace Testing {

// Acts on the world once a frame, before the frame; false once it has nothing more to do (it is
// then dropped and the next driver acts in the same frame).
class Driver {
public:
    virtual ~Driver() = default;
    virtual bool Frame(Platform::World& world, double dt) = 0;
};

// Plays a script text (the commands of ScriptPlayer.h; screenshots are left out). It starts from
// where the pointer is, so that a text may go on with a gesture another one began.
class ScriptDriver : public Driver {
public:
    explicit ScriptDriver(const std::string& text, std::string* failure) : _failure(failure) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("screenshot", 0) != 0 && line.rfind("quit", 0) != 0)
                _text += line + "\n";
    }
    bool Frame(Platform::World& world, double dt) override {
        if (!_started) {
            _started = true;
            const Platform::Vec2 at = world.GetInput().PointerPosition();
            std::string error;
            _player = Platform::ScriptPlayer::Parse(
                "move @" + std::to_string(at.x) + "," + std::to_string(at.y) + "\n" + _text,
                "script", error);
            if (!_player && _failure && _failure->empty())
                *_failure = error;
        }
        if (!_player || _player->Finished())
            return false;
        _player->Update(world, dt);
        if (!_player->Failure().empty() && _failure && _failure->empty())
            *_failure = _player->Failure();
        return true;
    }

private:
    std::string _text;
    bool _started = false;
    std::optional<Platform::ScriptPlayer> _player;
    std::string* _failure;
};

// Runs a function each frame until it returns false.
class CallDriver : public Driver {
public:
    explicit CallDriver(std::function<bool(Platform::World&, double)> call)
        : _call(std::move(call)) {}
    bool Frame(Platform::World& world, double dt) override { return _call(world, dt); }

private:
    std::function<bool(Platform::World&, double)> _call;
};

struct StagePlay {
    std::string scene = "Scenes/Quenby/MainStage";
    uint64_t seed = 1;
    double seconds = 600;  // game time at most
    App::AdsBehaviour ads = App::AdsBehaviour::Fill;

    StageInvariants invariants;
    std::deque<std::unique_ptr<Driver>> drivers;
    // Called when no driver is left: it may queue more; with none queued the run ends.
    std::function<void(Platform::World&)> next;
    // Called every frame before the drivers.
    std::function<void(Platform::World&, double time)> watch;

    // What the run showed.
    int stumbles = 0;  // counted by whoever injects them
    int status = -1;
    double time = 0;
    std::string scriptFailure;
    std::vector<std::string> warnings;  // log lines above info
    std::vector<nlohmann::json> trace;

    void Script(const std::string& text) {
        drivers.push_back(std::make_unique<ScriptDriver>(text, &scriptFailure));
    }
    void Call(std::function<bool(Platform::World&, double)> call) {
        drivers.push_back(std::make_unique<CallDriver>(std::move(call)));
    }
    // Waits until `done` holds (checked each frame), at most `limit` seconds.
    void WaitFor(std::function<bool(Platform::World&)> done, double limit = 30) {
        auto left = std::make_shared<double>(limit);
        Call([done = std::move(done), left](Platform::World& world, double dt) {
            *left -= dt;
            return *left > 0 && !done(world);
        });
    }

    int Run() {
        App::Options options;
        options.headless = true;
        options.scene = scene;
        options.seed = seed;
        options.seconds = seconds;
        options.ads = ads;
        const std::filesystem::path traceFile =
            std::filesystem::temp_directory_path() /
            ("clinic-stageplay-" + std::to_string(getpid()) + ".jsonl");
        options.trace = traceFile.string();
        int sink = Platform::Log::AddSink([this](Platform::LogLevel level, std::string_view text) {
            if (level != Platform::LogLevel::Info)
                warnings.push_back(std::string(text));
        });
        App::Application app(options);
        app.SetFrameHook([this](Platform::World& world, double dt) {
            time += dt;
            invariants.Check(world, dt);
            if (watch)
                watch(world, time);
            for (;;) {
                while (!drivers.empty() && !drivers.front()->Frame(world, dt))
                    drivers.pop_front();
                if (!drivers.empty())
                    return true;
                if (!next)
                    return false;
                next(world);
                if (drivers.empty())
                    return false;
            }
        });
        status = app.Run();
        Platform::Log::RemoveSink(sink);
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                trace.push_back(nlohmann::json::parse(line, nullptr, false));
        std::error_code ec;
        std::filesystem::remove(traceFile, ec);
        return status;
    }

    // Trace events of a kind whose `field` has `value` (any value when `value` is null).
    std::vector<const nlohmann::json*> Events(const std::string& ev, const std::string& field = "",
                                              const nlohmann::json& value = nullptr) const {
        std::vector<const nlohmann::json*> out;
        for (const nlohmann::json& e : trace)
            if (e.is_object() && e.value("ev", "") == ev &&
                (field.empty() || value.is_null() || e.value(field, nlohmann::json()) == value))
                out.push_back(&e);
        return out;
    }
    // The times a popup's "IsOpen" took `value`.
    std::vector<double> Toggles(const std::string& popup, bool value) const {
        std::vector<double> out;
        for (const nlohmann::json* e : Events("param", "object", popup))
            if ((*e)["name"] == "IsOpen" && (*e)["value"] == (value ? 1 : 0))
                out.push_back((*e)["t"].get<double>());
        return out;
    }
    // Everything that went wrong, for a test's message.
    std::string Problems() const {
        std::string out = invariants.Report();
        for (const std::string& w : warnings)
            out += "warning: " + w + "\n";
        if (!scriptFailure.empty())
            out += "script: " + scriptFailure + "\n";
        return out;
    }
};

// The Quenby whole treatment (tests/content/QuenbyWholeTreatment.txt): its command lines, without
// comments and blank lines.
inline std::vector<std::string> QuenbyWholeTreatmentLines() {
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path().parent_path() /
                                       "content" / "QuenbyWholeTreatment.txt";
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        lines.push_back(line.substr(start));
    }
    return lines;
}

// The lines up to and including the first that contains `marker` (all of them when none does),
// and the rest after it.
inline std::pair<std::string, std::string> SplitAfter(const std::vector<std::string>& lines,
                                                      const std::string& marker,
                                                      int occurrence = 1) {
    std::string head, tail;
    bool split = false;
    for (const std::string& line : lines) {
        (split ? tail : head) += line + "\n";
        if (!split && line.find(marker) != std::string::npos && --occurrence == 0)
            split = true;
    }
    return {head, tail};
}

}  // namespace Testing
