// Fuzz target: animation controller files. Any text gives a controller or an error; a controller
// that loads is played on an object for a few frames.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/assets/AnimationJson.h"
#include "platform/core/Animation.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto asset = Platform::LoadAnimationController(text, "fuzz.anim.json", nullptr, error);
    Fuzz::Require(asset || !error.empty(), "a refused file says why");
    if (!asset)
        return 0;

    Platform::World world;
    Platform::Scene& scene = world.NewEmptyScene();
    Platform::SceneObject& root = scene.CreateObject("Root");
    scene.CreateObject("Panel", &root);
    scene.CreateObject("Star", &scene.CreateObject("Badge", &root));
    auto& animator = root.AddComponent<Platform::AnimationController>();
    animator.controller = asset;
    for (int frame = 0; frame < 8; ++frame)
        world.Step(0.25);
    return 0;
}
