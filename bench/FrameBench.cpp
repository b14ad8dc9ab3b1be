// One frame of a busy scene, one contact step at growing numbers of areas, and the build of the
// game's largest scenes from their files (what a scene's arrival frame pays).

#include <benchmark/benchmark.h>

#include "BenchScenes.h"
#include "app/GameComponents.h"
#include "platform/assets/AssetStore.h"
#include "platform/assets/SceneCatalog.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/Animation.h"
#include "platform/core/Contacts.h"
#include "platform/core/Log.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void FrameOfABusyScene(benchmark::State& state) {
    Platform::Log::SetStderr(false);
    Platform::World world;
    Bench::BuildFrameScene(world, {});
    // Past the first frames: every component started, the routines in their loops.
    for (int i = 0; i < 120; ++i)
        world.Step(kFrame);
    for (auto _ : state)
        world.Step(kFrame);
    state.counters["objects"] = 2000;
    state.counters["contacts"] = static_cast<double>(world.Contacts().ContactCount());
    state.counters["routines"] = static_cast<double>(world.Routines().RunningCount());
    state.counters["controllers"] = static_cast<double>(world.Animation().Count());
    Platform::Log::SetStderr(true);
}
BENCHMARK(FrameOfABusyScene)->Unit(benchmark::kMicrosecond);

void ContactStep(benchmark::State& state) {
    Platform::World world;
    Bench::BuildContactScene(world, static_cast<int>(state.range(0)));
    world.Contacts().Step();  // the first step begins every contact; later ones continue them
    for (auto _ : state)
        world.Contacts().Step();
    state.SetComplexityN(state.range(0));
    state.counters["contacts"] = static_cast<double>(world.Contacts().ContactCount());
}
BENCHMARK(ContactStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

// A scene file built into the world again and again, the last build torn down first, with the
// parsed files kept between builds as the program keeps them.
void BuildAScene(benchmark::State& state, const std::string& path) {
    Platform::ComponentRegistry registry;
    App::RegisterGameComponents(registry);
    Platform::AssetStore assets(Platform::AssetStore::DefaultRoots());
    Platform::SceneCatalog catalog(registry, assets);
    std::string error;
    const Platform::SceneFileEntry* entry =
        catalog.ReadIndex("scenes/index.json", error) ? catalog.FindEntry(path) : nullptr;
    if (!entry) {
        state.SkipWithError(("no scene " + path + " " + error).c_str());
        return;
    }
    Platform::SceneDocuments documents;
    Platform::World world;
    for (auto _ : state) {
        Platform::SceneLoader loader(registry, assets, &documents);
        std::vector<std::string> errors;
        Platform::Scene& scene = world.NewEmptyScene(path);
        if (!loader.Load(scene, entry->file, errors)) {
            state.SkipWithError(errors.empty() ? "the build failed" : errors.front().c_str());
            break;
        }
    }
}
BENCHMARK_CAPTURE(BuildAScene, QuenbyStage, std::string("Scenes/Quenby/MainStage"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BuildAScene, TavrelStage, std::string("Scenes/Tavrel/MainStage"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
