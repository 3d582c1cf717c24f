#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "ScratchSave.h"
#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "content/GameScene.h"
#include "frame/Match.h"
#include "frame/MatchmakingPage.h"
#include "platform/Engine.h"
#include "platform/WalkableSurface.h"
#include "stack/StackItem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A late-game island: 30 minutes of the automatic player from a new save, saved at the scene's end.
std::string PlayLateGame(const std::filesystem::path& dir) {
    platform::Services services = platform::Services::Headless(1);
    services.store = OpenSave(dir);
    if (!services.store) return "cannot open the save";
    platform::Engine engine(std::move(services));
    content::ContentError error;
    if (!content::Register(engine, error)) return error.Describe();
    if (!engine.LoadScene(content::kGameScene)) return "no Game scene";
    engine.System<app::AutoPlayer>();
    for (int frame = 0; frame < 30 * 60 * 60; ++frame)
        engine.Tick(kFrame);
    return {};
}

// From the results panel to a playing island: the lobby's matchmaking has settled on an opponent
// and creates the match; then the Game scene loads (the lobby unloads, the island is restored from
// its snapshot, the stations are rebuilt) and runs frames until its walkable surface is built and
// no tile waits. The staged flicker before it is a designed wait and not counted.
void BM_ResultsToPlayingIsland(benchmark::State& state) {
    static ScratchFolder scratch("isleforge-match-bench-");
    static bool saved = false;
    if (!saved) {
        if (std::string problem = PlayLateGame(scratch.path); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        saved = true;
    }
    platform::Services services = platform::Services::Headless(2);
    services.store = OpenSave(scratch.path);
    platform::Engine engine(std::move(services));
    content::ContentError error;
    if (!content::Register(engine, error)) {
        state.SkipWithError(error.Describe().c_str());
        return;
    }
    engine.store().SetInt("match_count", 5);  // the lobby waits for the again button
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (Match::Instance != nullptr) engine.Destroy(&Match::Instance->gameObject());
        engine.LoadScene("Lobby");
        MatchmakingPage* page = engine.FindObjectOfType<MatchmakingPage>();
        state.ResumeTiming();

        page->CreateMatch("Gull");
        auto& surface = engine.System<platform::WalkableSurface>();
        frames = 0;
        do {
            engine.Tick(kFrame);
            ++frames;
        } while (frames < 2 || engine.activeScene() != "Game" || !surface.hasSurface() ||
                 surface.pendingTiles() > 0);
    }
    state.counters["frames"] = frames;
    state.counters["items"] = static_cast<double>(engine.FindObjectsOfType<StackItem>().size());
    state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_ResultsToPlayingIsland)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
