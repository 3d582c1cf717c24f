#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ScratchSave.h"
#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "content/GameScene.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "stack/StackItem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The Game scene from the save, with the automatic player at work; empty on success.
std::string StartGame(platform::Engine& engine) {
    content::ContentError error;
    if (!content::Register(engine, error)) return error.Describe();
    if (!engine.LoadScene(content::kGameScene)) return "no Game scene";
    engine.System<app::AutoPlayer>();
    return {};
}

// Plays `minutes` with the automatic player from a new save, as `isleforge --headless --autoplay
// --seconds N --save-dir DIR` does; the scene's end saves the island.
std::string PlayAndSave(const std::filesystem::path& dir, int minutes) {
    platform::Services services = platform::Services::Headless(1);
    services.store = OpenSave(dir / "save");
    if (!services.store) return "cannot open the save";
    platform::Engine engine(std::move(services));
    if (std::string problem = StartGame(engine); !problem.empty()) return problem;
    for (int frame = 0; frame < minutes * 60 * 60; ++frame)
        engine.Tick(kFrame);
    return {};
}

// Frames of the island a run of `minutes` leaves, loaded from its save and played on by the
// automatic player: stores, fields and unlocked stations, full stacks with items six levels deep.
// The island stops growing after about 15 minutes, so a frame of the 30-minute island should cost
// little more than one of the 5-minute island.
void BM_SavedIslandFrame(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    static ScratchFolder scratch("isleforge-bench-");
    const std::filesystem::path dir = scratch.path / std::to_string(minutes);
    static std::map<int, bool> saved;
    if (!saved[minutes]) {
        if (std::string problem = PlayAndSave(dir, minutes); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        saved[minutes] = true;
    }
    platform::Services services = platform::Services::Headless(2);
    services.store = OpenSave(dir / "save");
    platform::Engine engine(std::move(services));
    if (std::string problem = StartGame(engine); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (int frame = 0; frame < 120; ++frame)
        engine.Tick(kFrame);  // walkable surface, the first clients, the player on the move
    for (auto _ : state)
        engine.Tick(kFrame);
    state.counters["items"] = static_cast<double>(engine.FindObjectsOfType<StackItem>().size());
    auto& world = engine.System<platform::PhysicsWorld>();
    state.counters["colliders"] = static_cast<double>(world.colliders().size());
    state.counters["trigger pairs"] = static_cast<double>(world.touchingPairCount());
    state.counters["stores"] = static_cast<double>(engine.FindObjectsOfType<StoreController>().size());
    state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_SavedIslandFrame)->ArgName("minutes")->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
