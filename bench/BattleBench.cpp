#include <benchmark/benchmark.h>

#include <string>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/CameraShakeEffect.h"
#include "battle/DamageInfo.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/HealthBarController.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/Chapters.h"
#include "content/Content.h"
#include "content/GameScene.h"
#include "content/SoldierTemplates.h"
#include "core/ArmyDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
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

// The biggest battle we plan for: the player and an army of 30 (20 warriors, 10 archers) against
// an island of 30 (20 warriors in front, 10 archers behind), with everything a fight shows
// (a health bar over every unit, a number at every hit, the shake at the player's hits, the
// grading while it lies dead), in the Game scene with the home island paused around it. The
// island's army has 12 places, so the bench adds stands and battle slots (behind the others, in
// the formation's spacing) for the rest, and the player walks into the fight from the landing.
// Counters: health bars in the scene, and, sampled every 30th frame, numbers in the air, soldiers
// and enemies standing, and the share of samples with the camera shaking.
void BM_BattleFrameWithFeedback(benchmark::State& state) {
    constexpr int kArmy = 30;
    constexpr int kWarmUpFrames = 120;  // over, and the lines have met
    constexpr int kFightFrames = 300;   // set up again before it thins out
    constexpr int kSampleEvery = 30;
    platform::Engine engine;
    content::ContentError error;
    if (!content::Register(engine, error)) {
        state.SkipWithError(error.Describe().c_str());
        return;
    }
    // Rows of five, 1.5 m apart, the later ones farther north; all within sight of the landing.
    content::IslandMakeup makeup;
    makeup.enemies = {
        {"Warrior", 10, {-7.0f, 1.0f}}, {"Warrior", 10, {1.0f, 1.0f}}, {"Archer", 10, {-3.0f, 5.0f}}};
    IslandInfo island{30, 300, "EnemyIslands/Bench30"};
    content::RegisterIslandTemplate(engine, island.path, makeup);

    auto* records = engine.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
    double bars = 0, numbers = 0, standing = 0, foes = 0, shaking = 0, samples = 0;
    int frames = kFightFrames;
    for (auto _ : state) {
        if (frames >= kFightFrames) {
            state.PauseTiming();
            records->container.list.clear();
            engine.LoadScene(content::kGameScene);
            engine.Tick(kFrame);
            BattleManager& battle = *BattleManager::Instance;
            ArmyController& army = *battle.armyController;
            platform::Transform* stands = &engine.Find(content::kStandPositions)->transform();
            for (int i = static_cast<int>(army.standPositions.size()); i < kArmy; ++i) {
                const glm::vec3 last = army.standPositions.back()->position();
                platform::GameObject& stand =
                    engine.CreateObject("StandPosition " + std::to_string(i), stands);
                stand.transform().SetPosition(last + glm::vec3(0.0f, 0.0f, -content::kFormationSpacing));
                army.standPositions.push_back(&stand.transform());
            }
            for (int i = battle.formation->childCount(); i < kArmy; ++i) {
                platform::GameObject& slot =
                    engine.CreateObject("Slot " + std::to_string(i), battle.formation);
                const int column = i % content::kFormationColumns;
                const int row = i / content::kFormationColumns;
                slot.transform().SetLocalPosition(
                    {(static_cast<float>(column) - (content::kFormationColumns - 1) * 0.5f) *
                         content::kFormationSpacing,
                     0.0f, -static_cast<float>(row) * content::kFormationSpacing});
            }
            for (int i = 0; i < kArmy; ++i) {
                platform::GameObject* soldier = records->CreateSoldier(i % 3 == 2 ? "Archer" : "Warrior");
                soldier->transform().SetPosition({20.0f, 0.0f, -20.0f});
                soldier->GetComponent<SoldierController>()->OnSpawn();
            }
            for (int i = 0; i < 900; ++i)
                engine.Tick(kFrame);
            battle.OnBattleStarted(island);
            // The player walks north into the fight, so that its own hits shake the view.
            for (int i = 0; i < kWarmUpFrames; ++i) {
                if (i == 30) engine.input().Hold({0.0f, 1.0f});
                engine.Tick(kFrame);
            }
            engine.input().Release();
            bars = static_cast<double>(engine.FindObjectsOfType<HealthBarController>().size());
            frames = 0;
            state.ResumeTiming();
        }
        engine.Tick(kFrame);
        ++frames;
        if (frames % kSampleEvery == 0) {
            state.PauseTiming();
            numbers += static_cast<double>(engine.FindObjectsOfType<DamageInfo>().size());
            const BattleManager& battle = *BattleManager::Instance;
            standing += static_cast<double>(battle.armyController->soldiers.size());
            if (const EnemyIslandController* enemies = battle.EnemyIsland) {
                for (const EnemySoldierController* enemy : enemies->Enemies)
                    foes += enemy != nullptr && enemy->health.value() > 0 ? 1 : 0;
            }
            for (const CameraShakeEffect* shake : engine.FindObjectsOfType<CameraShakeEffect>())
                shaking += shake->shakeTimer() > 0.0f ? 1 : 0;
            ++samples;
            state.ResumeTiming();
        }
    }
    state.counters["bars"] = bars;
    if (samples > 0) {
        state.counters["numbers"] = numbers / samples;
        state.counters["soldiers"] = standing / samples;
        state.counters["enemies"] = foes / samples;
        state.counters["shaking"] = shaking / samples;
    }
}
BENCHMARK(BM_BattleFrameWithFeedback)->Unit(benchmark::kMicrosecond);

}  // namespace
