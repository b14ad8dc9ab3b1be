/*
 * Turns script text into a list of commands and replays it frame by frame as pointer, key and
 * pause events on the world's input queue. Parse reads the whole text first and gives up at the
 * first bad line, while object paths are looked up only when their command starts. Update takes
 * commands in order, Begin queues a command's first events and tells whether it lasts, and
 * _elapsed then times it. _pointer outlives a command, so a move or release carries on from where
 * the last one left it. A path that resolves to nothing ends the script.
 */
#include "platform/core/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"

namespace Platform {
namespace {

// Accepts a word only if strtod consumes it whole: "1.5" passes, "1.5s" stops at the "s" and
// fails. Negative values, infinities and NaN are rejected too. A rejected word may still have
// changed `out`.
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && out >= 0 && std::isfinite(out);
}

constexpr double kDefaultDrag = 0.5;  // seconds for a drag's glide
constexpr double kRubApproach = 0.3;  // seconds to glide onto the rubbed target
constexpr double kRubStroke = 0.12;   // seconds per stroke out and back
constexpr float kRubReach = 40;       // pixels right and up per stroke, on a 720-pixel screen

}  // namespace

std::optional<ScriptPlayer> ScriptPlayer::Parse(const std::string& text, const std::string& file,
                                                std::string& error) {
    ScriptPlayer p;
    p._file = file;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before comments and blank lines are skipped, so the numbers in messages match
        // the text.
        ++line;
        // The cut comes before the split into words, so a comment may follow a command, but no
        // path or file name can contain "#".
        if (auto hash = raw.find('#'); hash != std::string::npos)
            raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty())
            continue;
        // The kind starts as Wait, which is why the wait branch fills in only the seconds. The
        // line number is kept for errors found while the script runs.
        ScriptCommand c{ScriptCommand::Kind::Wait, line, {}, {}, 0, 0};
        const std::string& cmd = w[0];
        // The count includes the command word, so need(2) means exactly one argument.
        auto need = [&](size_t n) { return w.size() == n; };
        if (cmd == "wait") {
            if (!need(2) || !ParseSeconds(w[1], c.seconds))
                return fail("usage: wait SECONDS");
        } else if (cmd == "tap" || cmd == "press") {
            if (!need(2))
                return fail("usage: " + cmd + " PATH");
            c.kind = cmd == "tap" ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::Press;
            c.a = w[1];
        } else if (cmd == "move") {
            // The two-word form leaves seconds at 0, which Begin takes as a jump instead of a
            // glide.
            if (w.size() != 2 && !(w.size() == 3 && ParseSeconds(w[2], c.seconds)))
                return fail("usage: move PATH [SECONDS]");
            c.kind = ScriptCommand::Kind::Move;
            c.a = w[1];
        } else if (cmd == "release" || cmd == "pause" || cmd == "resume" || cmd == "quit") {
            if (!need(1))
                return fail("usage: " + cmd);
            c.kind = cmd == "release"  ? ScriptCommand::Kind::Release
                     : cmd == "pause"  ? ScriptCommand::Kind::Pause
                     : cmd == "resume" ? ScriptCommand::Kind::Resume
                                       : ScriptCommand::Kind::Quit;
        } else if (cmd == "drag") {
            c.kind = ScriptCommand::Kind::Drag;
            c.seconds = kDefaultDrag;
            if (w.size() < 4 || w[2] != "to")
                return fail("usage: drag PATH to PATH [over SECONDS] [hold SECONDS]");
            c.a = w[1];
            c.b = w[3];
            // The options are pairs in either order, and a repeated one overrides the earlier.
            // "drag A to B over 1 hold 2" has eight words, so i is 4 for "over" and 6 for "hold";
            // an option word without its value fails on the i + 1 check.
            for (size_t i = 4; i < w.size(); i += 2) {
                double v;
                if (i + 1 >= w.size() || !ParseSeconds(w[i + 1], v) ||
                    (w[i] != "over" && w[i] != "hold"))
                    return fail("usage: drag PATH to PATH [over SECONDS] [hold SECONDS]");
                (w[i] == "over" ? c.seconds : c.hold) = v;
            }
        } else if (cmd == "rub") {
            if (w.size() != 6 || w[2] != "on" || w[4] != "for" || !ParseSeconds(w[5], c.seconds))
                return fail("usage: rub PATH on PATH for SECONDS");
            c.kind = ScriptCommand::Kind::Rub;
            c.a = w[1];
            c.b = w[3];
        } else if (cmd == "key") {
            if (!need(2))
                return fail("usage: key NAME");
            c.kind = ScriptCommand::Kind::Key;
            c.a = w[1];
        } else if (cmd == "screenshot") {
            if (!need(2))
                return fail("usage: screenshot FILE");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.a = w[1];
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        p._commands.push_back(std::move(c));
    }
    return p;
}

std::optional<Vec2> ScriptPlayer::ScreenPositionOf(World& world, const std::string& path) {
    // "@120,40" is taken as screen pixels directly, without a look at the scene or the camera.
    if (!path.empty() && path[0] == '@') {
        float x, y;
        char comma;
        std::istringstream in(path.substr(1));
        if (in >> x >> comma >> y && comma == ',')
            return Vec2{x, y};
        return std::nullopt;
    }
    SceneObject* o = world.Find(path);
    if (!o)
        return std::nullopt;
    Vec2 centre;
    // The rectangle wins over the picture, and the bare position is the last resort, so a tap aims
    // at the middle of what is visible even when the pivot sits in a corner.
    if (o->HasRect()) {
        centre = o->WorldRect().Center();
    } else if (auto* img = o->GetComponent<Image>()) {
        centre = img->WorldBounds().Center();
    } else {
        centre = o->Position().XY();
    }
    Vec3 s = world.GetCamera().WorldToScreen({centre.x, centre.y, 0});
    return Vec2{s.x, s.y};
}

// On failure `out` keeps its value, the message is logged and stored, and the rest of the script
// is dropped: with _next at the end and _active false, Finished() becomes true. Callers must then
// return false, so that Update finds no further command and stops.
bool ScriptPlayer::Resolve(World& world, const std::string& path, int line, Vec2& out) {
    auto p = ScreenPositionOf(world, path);
    if (!p) {
        _failure = _file + ":" + std::to_string(line) + ": no object at \"" + path + "\"";
        Log::Error(_failure);
        _next = _commands.size();
        _active = false;
        return false;
    }
    out = *p;
    return true;
}

// Starts a command; returns true when it spans later frames.
bool ScriptPlayer::Begin(World& world, const ScriptCommand& c) {
    Input& in = world.GetInput();
    using K = ScriptCommand::Kind;
    switch (c.kind) {
        case K::Wait:
            // "wait 0" is instant and costs no frame.
            return c.seconds > 0;
        case K::Tap:
            if (!Resolve(world, c.a, c.line, _pointer))
                return false;
            // Only the press is queued here. Update queues the release on its next call, so the
            // pointer is down for a frame in between.
            in.QueuePointerDown(_pointer);
            _phase = 0;
            return true;  // released on the next frame
        case K::Press:
            if (!Resolve(world, c.a, c.line, _pointer))
                return false;
            in.QueuePointerDown(_pointer);
            return false;
        case K::Move:
            if (!Resolve(world, c.a, c.line, _to))
                return false;
            _from = _pointer;
            // Besides jumping at once, this keeps a zero duration away from the division by
            // c.seconds in Update.
            if (c.seconds <= 0) {
                _pointer = _to;
                in.QueuePointerMove(_pointer);
                return false;
            }
            return true;
        case K::Release:
            in.QueuePointerUp(_pointer);
            return false;
        case K::Drag:
            // Both ends are resolved before the press, so a bad second path does not leave the
            // pointer down. The positions are fixed here: an object that moves later is not
            // followed.
            if (!Resolve(world, c.a, c.line, _from) || !Resolve(world, c.b, c.line, _to))
                return false;
            _pointer = _from;
            in.QueuePointerDown(_pointer);
            return true;
        case K::Rub:
            if (!Resolve(world, c.a, c.line, _from) || !Resolve(world, c.b, c.line, _to))
                return false;
            _pointer = _from;
            in.QueuePointerDown(_pointer);
            return true;
        case K::Key:
            in.QueueKey(c.a);
            return false;
        case K::Pause:
            in.QueuePause();
            return false;
        case K::Resume:
            in.QueueResume();
            return false;
        case K::Screenshot: {
            // The event is traced before the attempt, so it appears even when the screenshot
            // fails. A missing handler counts as a failure, which is logged and does not stop the
            // script.
            world.TraceWrite(TraceEvent("screenshot").Str("file", c.a));
            if (!_screenshot || !_screenshot(c.a))
                Log::Error(_file + ":" + std::to_string(c.line) + ": could not take screenshot " +
                           c.a);
            return false;
        }
        case K::Quit:
            _quit = true;
            return false;
    }
    return false;
}

void ScriptPlayer::Update(World& world, double dt) {
    Input& in = world.GetInput();
    using K = ScriptCommand::Kind;
    // Instant commands run back to back; a spanning command holds the script until it is done.
    while (!_quit) {
        if (!_active) {
            if (_next >= _commands.size())
                return;
            _current = _commands[_next++];
            // Time beyond a command's end is not carried over: "wait 0.1" at 0.04 a frame ends at
            // 0.12, and the next command starts from 0.
            _elapsed = 0;
            _active = Begin(world, _current);
            if (!_active)
                continue;
            // These have just queued a press, so their first move or release waits for the next
            // frame. Wait and Move fall through and already count this frame: "wait 0.1" at 0.05 a
            // frame takes two calls.
            if (_current.kind == K::Tap || _current.kind == K::Drag || _current.kind == K::Rub)
                return;
        }
        // One frame of the spanning command.
        _elapsed += dt;
        const ScriptCommand& c = _current;
        bool done = false;
        switch (c.kind) {
            case K::Wait:
                // The epsilon absorbs the rounding of summed frame times, which could otherwise
                // cost an extra frame.
                done = _elapsed + kTimeEpsilon >= c.seconds;
                break;
            case K::Tap:
                in.QueuePointerUp(_pointer);
                done = true;
                break;
            case K::Move: {
                double t = std::min(1.0, _elapsed / c.seconds);
                _pointer = _from + (_to - _from) * static_cast<float>(t);
                in.QueuePointerMove(_pointer);
                done = t >= 1;
                break;
            }
            case K::Drag: {
                // "over 0" would divide by zero, so the glide lasts at least one frame: with dt
                // 0.02 it becomes 0.02 and the first move lands on the target.
                double glide = std::max(c.seconds, dt);
                double t = std::min(1.0, _elapsed / glide);
                _pointer = _from + (_to - _from) * static_cast<float>(t);
                in.QueuePointerMove(_pointer);
                // The hold starts when the glide ends, and moves at the target go on being queued
                // during it. With the default glide of 0.5 and "hold 1" the release comes at 1.5
                // seconds.
                if (_elapsed + kTimeEpsilon >= glide + c.hold) {
                    in.QueuePointerUp(_pointer);
                    done = true;
                }
                break;
            }
            case K::Rub: {
                if (_elapsed < kRubApproach) {
                    _pointer = _from + (_to - _from) * static_cast<float>(_elapsed / kRubApproach);
                } else {
                    // s runs from 0 to 2 over one stroke out and back. At 0.48 seconds, 0.18 lies
                    // past the approach, so s is 1.5 and k is 0.5: halfway back.
                    double s = std::fmod(_elapsed - kRubApproach, 2 * kRubStroke) / kRubStroke;
                    float k = static_cast<float>(s <= 1 ? s : 2 - s);  // out and back
                    // The same stroke in canvas units on a taller screen.
                    const float reach =
                        kRubReach *
                        std::max(1.0f, static_cast<float>(world.GetScreen().height) / 720);
                    // A screen 1440 pixels high gives a reach of 80 pixels; at 720 or less it
                    // stays 40.
                    _pointer = _to + Vec2{reach, reach} * k;
                }
                in.QueuePointerMove(_pointer);
                // The script's seconds count from the end of the approach, so "for 1" holds the
                // pointer for 1.3 seconds. The release comes wherever the stroke happens to be.
                if (_elapsed + kTimeEpsilon >= kRubApproach + c.seconds) {
                    in.QueuePointerUp(_pointer);
                    done = true;
                }
                break;
            }
            default:
                done = true;
        }
        if (done)
            _active = false;
        // One call advances a lasting command by one frame at most. Even when it has just
        // finished, the next command waits for the next call.
        return;
    }
}

}  // namespace Platform
