// Fuzz target: scene files, with templates and overrides. The input is a scene file, optionally
// followed by a line "//template" and a template file, which the scene can instance as
// "templates/fuzz.json"; the game's own templates and pictures are found too. Any text builds a
// scene or fails with messages. The engine's component types are known, and "FuzzProbe", which
// has a field of every kind.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzProbe.h"
#include "fuzz/FuzzSupport.h"
#include "platform/assets/AssetStore.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    static const Platform::ComponentRegistry registry = [] {
        Platform::ComponentRegistry r;
        Platform::RegisterEngineComponents(r);
        r.Add<Fuzz::FuzzProbe>();
        return r;
    }();
    static const fs::path root =
        fs::temp_directory_path() / ("clinic-fuzz-scene-" + std::to_string(::getpid()));

    std::string scene(reinterpret_cast<const char*>(data), size);
    std::string templ;
    const std::string marker = "\n//template\n";
    if (std::size_t at = scene.find(marker); at != std::string::npos) {
        templ = scene.substr(at + marker.size());
        scene.resize(at);
    }
    fs::create_directories(root / "templates");
    {
        std::ofstream out(root / "templates" / "fuzz.json", std::ios::binary | std::ios::trunc);
        out << templ;
    }

    Platform::AssetStore assets({root.string(), CLINIC_FUZZ_ASSETS});
    Platform::World world;
    Platform::Scene& target = world.NewEmptyScene();
    Platform::SceneLoader loader(registry, assets);
    std::vector<std::string> errors;
    bool ok = loader.LoadText(target, scene, "fuzz.json", errors);
    Fuzz::Require(ok == errors.empty(), "a scene fails exactly when it reports a problem");
    return 0;
}
