#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "WalkIsland.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/WalkableSurface.h"

namespace {

using platform::NavAgent;
using platform::NavGeometry;
using platform::WalkableSurface;

using bench_island::LayOutIsland;
using bench_island::Lcg;

void BM_BuildWalkableSurfaceOfTheIsland(benchmark::State& state) {
    platform::Engine engine;
    LayOutIsland(engine);
    auto& surface = engine.System<WalkableSurface>();
    for (auto _ : state) {
        if (surface.Build() != WalkableSurface::BuildResult::Built) state.SkipWithError("no surface");
    }
}
BENCHMARK(BM_BuildWalkableSurfaceOfTheIsland)->Unit(benchmark::kMillisecond);

// One frame in which every agent walks; an agent that arrives is sent across the island again.
void BM_FrameWithWalkingAgents(benchmark::State& state) {
    platform::Engine engine;
    LayOutIsland(engine);
    auto& surface = engine.System<WalkableSurface>();
    surface.Build();
    Lcg random;
    std::vector<NavAgent*> agents;
    const auto count = static_cast<int>(state.range(0));
    auto sendAcross = [&random](NavAgent& agent) {
        const glm::vec3 from = agent.transform().position();
        agent.SetDestination({from.x < 0.0f ? random.Next(30.0f, 55.0f) : random.Next(-55.0f, -30.0f), 0.0f,
                              random.Next(-55.0f, 55.0f)});
    };
    for (int i = 0; i < count; ++i) {
        auto& object = engine.CreateObject("agent");
        object.transform().SetPosition({random.Next(-55.0f, 55.0f), 0.0f, random.Next(-55.0f, 55.0f)});
        auto& agent = object.AddComponent<NavAgent>();
        agent.stoppingDistance = 0.3f;
        sendAcross(agent);
        agents.push_back(&agent);
    }
    for (int i = 0; i < 30; ++i)
        engine.Tick(1.0 / 60.0);  // everybody up to speed
    for (auto _ : state) {
        engine.Tick(1.0 / 60.0);
        for (NavAgent* agent : agents) {
            if (!agent->hasPath()) sendAcross(*agent);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithWalkingAgents)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
