/*
 * Times three things: building a walkable surface, running frames with agents walking on it, and
 * updating it tile by tile after a new station appears. The first two benchmarks use the island
 * from LayOutIsland and set up before their loops. The third loads the Game scene and creates
 * stations through DataCreationHandler inside its loop, so it reports a time it measures itself.
 * All three work on the engine's WalkableSurface system, which is built before agents are sent or
 * changed tiles are updated.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "WalkIsland.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "core/DataCreationHandler.h"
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
    // The target lies on the other side of x = 0, at least 30 units away in x: an agent at x = -10
    // gets a target x between 30 and 55, so no walk is trivially short.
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
        // The check runs after each tick and inside the timing, so planning the new paths is part
        // of the measured frame.
        for (NavAgent* agent : agents) {
            if (!agent->hasPath()) sendAcross(*agent);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithWalkingAgents)->Arg(200)->Unit(benchmark::kMicrosecond);

// A store unlocked on the "Game" scene's island, three stations in: the frames that follow rebuild
// the tiles under its desk, one a frame. Reported: the largest share of one frame (max_frame_ms),
// all of it (the time per iteration), the frames it takes, and the whole surface built at once
// (whole_build_ms) for comparison.
void BM_WalkableSurfaceUpdateAfterUnlock(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // The two maxima live outside the loop and cover all iterations; frames and tiles are
    // overwritten, so their counters show the last iteration.
    double largest = 0.0;
    double whole = 0.0;
    int frames = 0;
    int tiles = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh engine, because the unlock can happen only once on a given
        // island.
        platform::Engine engine;
        content::ContentError error;
        if (!content::Register(engine, error) || !engine.LoadScene(content::kGameScene)) {
            state.SkipWithError("no Game scene");
            return;
        }
        engine.Tick(1.0 / 60.0);  // the scene's first frame builds the surface
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        auto& surface = engine.System<WalkableSurface>();
        if (creation == nullptr || !surface.hasSurface() || !creation->CreateData("Store", 1) ||
            !creation->CreateData("Forest", 4) || !creation->CreateData("StoneMine", 6)) {
            state.SkipWithError("the island is incomplete");
            return;
        }
        // Works off the tiles changed by the three earlier stations, so that those counted below
        // come from the new store.
        surface.UpdateChangedTiles(1000);
        if (!creation->CreateData("Store", 5)) {
            state.SkipWithError("no store");
            return;
        }
        double total = 0.0;
        frames = 0;
        tiles = surface.pendingTiles();
        while (surface.pendingTiles() > 0) {
            const auto start = Clock::now();
            // Only this call is timed, with the budget a frame would use. With one tile per step,
            // 6 pending tiles would give 6 frames.
            surface.UpdateChangedTiles(surface.settings.tilesPerStep);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            largest = std::max(largest, seconds);
            total += seconds;
            ++frames;
        }
        // UseManualTime makes this sum the iteration's time, which keeps scene loading and the
        // full build below out of it.
        state.SetIterationTime(total);
        const auto start = Clock::now();
        surface.Build();
        whole = std::max(whole, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["max_frame_ms"] = largest * 1e3;
    state.counters["whole_build_ms"] = whole * 1e3;
    state.counters["frames"] = frames;
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_WalkableSurfaceUpdateAfterUnlock)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
