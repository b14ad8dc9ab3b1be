#pragma once
// Plays an input script: one command a line, `#` starts a comment.
//
//   wait SECONDS
//   tap PATH                          press and release on the next frame
//   press PATH
//   move PATH [SECONDS]               glide the pointer there (held or not)
//   release
//   drag PATH to PATH [over SECONDS] [hold SECONDS]
//   rub PATH on PATH for SECONDS      press, glide onto the target, then move right and up and
//                                     back over it until the time is up, release
//   key NAME
//   pause | resume
//   screenshot FILE
//   quit
//
// PATH is object names from a scene root joined by "/", "name[k]" picks the k-th child of that
// name, "@X,Y" is a screen position in pixels. Every command acts through the world's input
// queue, the same path a real pointer uses.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

class World;
class SceneObject;

struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Press,
        Move,
        Release,
        Drag,
        Rub,
        Key,
        Pause,
        Resume,
        Screenshot,
        Quit
    };
    Kind kind;
    int line;
    std::string a, b;  // paths, key name or file
    double seconds = 0, hold = 0;
};

class ScriptPlayer {
public:
    // Parses a script. On a bad line returns nullopt with "FILE:LINE: problem" in `error`.
    static std::optional<ScriptPlayer> Parse(const std::string& text, const std::string& file,
                                             std::string& error);

    // Called once before each frame: queues this frame's input. `dt` is the coming frame's length.
    void Update(World& world, double dt);
    bool Finished() const { return _next >= _commands.size() && !_active; }
    bool QuitRequested() const { return _quit; }
    // A runtime problem (an object path that resolves to nothing), naming the script line.
    const std::string& Failure() const { return _failure; }
    // Takes a screenshot into the file; returns false if it could not.
    void SetScreenshotHandler(std::function<bool(const std::string&)> h) {
        _screenshot = std::move(h);
    }

    // The screen position (pixels) of an object: the centre of its rectangle or picture, else
    // its position; nullopt when the path resolves to nothing.
    static std::optional<Vec2> ScreenPositionOf(World& world, const std::string& path);

private:
    bool Begin(World& world, const ScriptCommand& c);
    bool Resolve(World& world, const std::string& path, int line, Vec2& out);

    std::string _file;
    std::vector<ScriptCommand> _commands;
    size_t _next = 0;
    bool _active = false;  // the current command spans frames
    ScriptCommand _current{};
    double _elapsed = 0;
    Vec2 _pointer{}, _from{}, _to{};
    int _phase = 0;
    bool _quit = false;
    std::string _failure;
    std::function<bool(const std::string&)> _screenshot;
};

}  // namespace Platform
