#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace {

using platform::NextFrame;
using platform::Routine;

struct Waiter : platform::Component {
    Routine WaitForever() {
        while (true) co_await NextFrame();
    }
};

// One frame of an engine whose only work is resuming 10,000 routines that each wait one frame.
void BM_FrameWithRoutinesWaitingOneFrame(benchmark::State& state) {
    platform::Engine engine;
    const auto count = static_cast<int>(state.range(0));
    auto& owner = engine.CreateObject("owner").AddComponent<Waiter>();
    for (int i = 0; i < count; ++i) owner.StartRoutine(owner.WaitForever());
    engine.Tick(1.0 / 60.0);
    for (auto _ : state) engine.Tick(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithRoutinesWaitingOneFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// The frame itself with 10,000 components that do nothing: the cost of the update loops.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.CreateObject("idle").AddComponent<platform::Component>();
    engine.Tick(1.0 / 60.0);
    for (auto _ : state) engine.Tick(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000)->Unit(benchmark::kMillisecond);

// The frame with 10,000 components that were awoken but are switched off before their first frame
// (pooled objects waiting to be used): they must cost nothing until they are switched on.
void BM_FrameWithComponentsWaitingToStart(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < state.range(0); ++i)
        engine.CreateObject("pooled").AddComponent<platform::Component>().SetEnabled(false);
    engine.Tick(1.0 / 60.0);
    for (auto _ : state) engine.Tick(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithComponentsWaitingToStart)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
