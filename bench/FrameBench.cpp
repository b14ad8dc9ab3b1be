// One frame of a busy scene, and one contact step at growing numbers of areas.

#include <benchmark/benchmark.h>

#include "BenchScenes.h"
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

}  // namespace
