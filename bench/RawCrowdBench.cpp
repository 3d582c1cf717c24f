/*
 * Measures a Detour crowd driven directly, on a navigation mesh that the engine's WalkableSurface
 * builds once at the start. Each agent is placed on the mesh and given a path by plan, which
 * writes the result straight into the agent's corridor. The timed loop updates the crowd, then
 * sends every agent that has arrived to a new target. The targets array links the two halves: plan
 * records where a walk ends and arrived compares the agent's position with it.
 */
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "WalkIsland.h"
#include "platform/Engine.h"
#include "platform/NavGeometry.h"
#include "platform/WalkableSurface.h"

namespace {

using platform::NavGeometry;

using bench_island::LayOutIsland;
using bench_island::Lcg;

// Detour allocates these objects with its own functions, so unique_ptr must release them through
// the matching free function instead of delete.
struct CrowdFree {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// BM_FrameWithWalkingAgents with Detour alone: the same surface, the same agents and the same
// walks, each path planned at once as the engine plans it, one crowd update per frame. What the
// engine's frame adds on top of this is its overhead.
void BM_RawDetourCrowdWithWalkingAgents(benchmark::State& state) {
    platform::Engine engine;
    LayOutIsland(engine);
    auto& surface = engine.System<platform::WalkableSurface>();
    if (surface.Build() != platform::WalkableSurface::BuildResult::Built || !surface.navMesh()) {
        state.SkipWithError("no surface");
        return;
    }
    // The mesh belongs to the surface; query and crowd only point to it, so the engine is declared
    // first and destroyed last.
    const dtNavMesh* mesh = surface.navMesh();
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    const auto count = static_cast<int>(state.range(0));
    if (dtStatusFailed(query->init(mesh, 2048)) || !crowd->init(count, 0.4f, const_cast<dtNavMesh*>(mesh))) {
        state.SkipWithError("no crowd");
        return;
    }
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float search[3] = {12.0f, 8.0f, 12.0f};

    dtCrowdAgentParams params{};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    // 0.4 * 30 gives a range of 12 units.
    params.pathOptimizationRange = params.radius * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS;

    Lcg random;
    std::vector<std::array<float, 3>> targets(static_cast<std::size_t>(count));
    std::array<dtPolyRef, 256> path{};
    // Snaps the target to the mesh, searches a path from the agent's current polygon and installs
    // it. If either search fails it returns before touching the agent, whose corridor and recorded
    // target stay as they were.
    auto plan = [&](int index, const float* to) {
        dtCrowdAgent& agent = *crowd->getEditableAgent(index);
        dtPolyRef endRef = 0;
        float end[3];
        if (dtStatusFailed(query->findNearestPoly(to, search, filter, &endRef, end)) || !endRef) return;
        const dtPolyRef startRef = agent.corridor.getFirstPoly();
        int polys = 0;
        if (dtStatusFailed(query->findPath(startRef, endRef, agent.npos, end, filter, path.data(), &polys,
                                           static_cast<int>(path.size()))) ||
            polys == 0)
            return;
        agent.corridor.reset(startRef, agent.npos);
        agent.corridor.setCorridor(end, path.data(), polys);
        // A path may be partial and stop short of endRef, so the last polygon found is the one
        // recorded.
        agent.targetRef = path[static_cast<std::size_t>(polys - 1)];
        dtVcopy(agent.targetPos, end);
        // Marks the target as already planned, with no replan or queued request pending, so the
        // crowd follows this corridor instead of searching for its own.
        agent.targetState = DT_CROWDAGENT_TARGET_VALID;
        agent.targetReplan = false;
        agent.targetReplanTime = 0.0f;
        agent.targetPathqRef = DT_PATHQ_INVALID;
        auto& target = targets[static_cast<std::size_t>(index)];
        target = {end[0], end[1], end[2]};
    };
    auto sendAcross = [&](int index) {
        const float* from = crowd->getAgent(index)->npos;
        const float to[3] = {from[0] < 0.0f ? random.Next(30.0f, 55.0f) : random.Next(-55.0f, -30.0f), 0.0f,
                             random.Next(-55.0f, 55.0f)};
        plan(index, to);
    };
    for (int i = 0; i < count; ++i) {
        // Start and target are drawn in the same order as in the engine's benchmark, x before z,
        // to keep the two runs comparable.
        const float at[3] = {random.Next(-55.0f, 55.0f), 0.0f, random.Next(-55.0f, 55.0f)};
        dtPolyRef ref = 0;
        float nearest[3];
        const float place[3] = {3.0f, 4.0f, 3.0f};
        query->findNearestPoly(at, place, filter, &ref, nearest);
        // The crowd starts empty with exactly count slots, so agent i gets index i, which
        // sendAcross and targets rely on.
        crowd->addAgent(nearest, &params);
        sendAcross(i);
    }
    auto arrived = [&](int index) {
        const dtCrowdAgent* agent = crowd->getAgent(index);
        const auto& target = targets[static_cast<std::size_t>(index)];
        // Distance is measured on the ground plane only; height is ignored.
        return std::hypot(agent->npos[0] - target[0], agent->npos[2] - target[2]) <= 0.3f;
    };
    for (int i = 0; i < 30; ++i)
        crowd->update(1.0f / 60.0f, nullptr);
    for (auto _ : state) {
        crowd->update(1.0f / 60.0f, nullptr);
        for (int i = 0; i < count; ++i) {
            if (arrived(i)) {
                // The reset must come first: after sendAcross it would wipe out the path just
                // installed.
                crowd->resetMoveTarget(i);
                sendAcross(i);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RawDetourCrowdWithWalkingAgents)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
