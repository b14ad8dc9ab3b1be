// Fuzz target: input scripts (--script). Any text parses or gives a message naming the line; a
// script that parses is played against a small scene for a bounded number of frames.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = Platform::ScriptPlayer::Parse(text, "fuzz.txt", error);
    Fuzz::Require(script || error.rfind("fuzz.txt:", 0) == 0,
                  "a refused script names its file and line");
    if (!script)
        return 0;

    Platform::World world;
    Platform::Scene& scene = world.NewEmptyScene();
    Platform::SceneObject& canvas = scene.CreateObject("Canvas");
    scene.CreateObject("Button", &canvas).AddComponent<Platform::Button>();
    scene.CreateObject("Button", &canvas);
    script->SetScreenshotHandler([](const std::string&) { return true; });
    const double dt = 1.0 / 60;
    for (int frame = 0; frame < 600 && !script->Finished() && !script->QuitRequested(); ++frame) {
        script->Update(world, dt);
        if (!script->Failure().empty())
            break;
        world.Step(dt);
    }
    return 0;
}
