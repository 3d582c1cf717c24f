#include <benchmark/benchmark.h>

#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/SoldierController.h"
#include "content/Content.h"
#include "content/GameScene.h"
#include "core/ArmyDataHandler.h"
#include "platform/Engine.h"
#include "platform/Transform.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A frame of the game scene while a full army of twelve and the player fight the last designed
// island (twelve enemies): the home island runs on beside it, paused by the battle as in play.
// The battle is set up again, out of the timing, before it thins out.
void BM_BattleFrameInGame(benchmark::State& state) {
    platform::Engine engine;
    content::ContentError error;
    if (!content::Register(engine, error)) {
        state.SkipWithError(error.Describe().c_str());
        return;
    }
    auto* records = engine.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
    constexpr int kWarmUpFrames = 150;  // over, and the lines have met
    constexpr int kFightFrames = 600;
    int frames = kFightFrames;
    for (auto _ : state) {
        if (frames >= kFightFrames) {
            state.PauseTiming();
            records->container.list.clear();
            engine.LoadScene(content::kGameScene);
            engine.Tick(kFrame);
            for (int i = 0; i < 12; ++i) {
                platform::GameObject* soldier = records->CreateSoldier(i < 8 ? "Warrior" : "Archer");
                soldier->transform().SetPosition({20.0f, 0.0f, -20.0f});
                soldier->GetComponent<SoldierController>()->OnSpawn();
            }
            for (int i = 0; i < 600; ++i)
                engine.Tick(kFrame);
            BattleManager& battle = *BattleManager::Instance;
            battle.OnBattleStarted(battle.battleMapController->chapterInfos.at(2).islands.at(3));
            for (int i = 0; i < kWarmUpFrames; ++i)
                engine.Tick(kFrame);
            frames = 0;
            state.ResumeTiming();
        }
        engine.Tick(kFrame);
        ++frames;
    }
}
BENCHMARK(BM_BattleFrameInGame)->Unit(benchmark::kMicrosecond);

}  // namespace
