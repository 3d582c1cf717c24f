#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/WalkableSurface.h"

namespace {

using platform::NavAgent;
using platform::NavGeometry;
using platform::WalkableSurface;

// A fixed little generator, so every run lays out the same island.
struct Lcg {
    std::uint32_t state = 12345;
    float Next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The island: 120 x 120 m of ground with 50 buildings, rocks and trees of assorted sizes and turns.
void LayOutIsland(platform::Engine& engine) {
    auto& ground = engine.CreateObject("ground");
    ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.AddComponent<NavGeometry>(NavGeometry::Kind::Ground, glm::vec3(120.0f, 1.0f, 120.0f));
    Lcg random;
    for (int i = 0; i < 50; ++i) {
        auto& obstacle = engine.CreateObject("obstacle");
        const glm::vec3 size(random.Next(1.0f, 8.0f), 2.0f, random.Next(1.0f, 8.0f));
        obstacle.transform().SetPosition({-50.0f + 14.0f * (i % 8) + random.Next(-2.0f, 2.0f), 1.0f,
                                          -50.0f + 14.0f * (i / 8) + random.Next(-2.0f, 2.0f)});
        obstacle.transform().SetRotation(platform::EulerDegrees({0.0f, random.Next(0.0f, 90.0f), 0.0f}));
        obstacle.AddComponent<NavGeometry>(NavGeometry::Kind::Obstacle, size);
    }
}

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
