/*
 * Times fighting at two scales: whole frames of an arena battle, and the target choice alone. The
 * first loads the arena scene from a setup asset and ticks the engine, reloading the scene when
 * the fight has run its length. The second builds its field by hand, wires each unit's health,
 * detector and the shared battle state, starts the battle, and then calls the detectors directly
 * without ticking the engine.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/EnemyTargetDetector.h"
#include "battle/HealthController.h"
#include "battle/PlayerTargetDetector.h"
#include "characters/CharacterHealth.h"
#include "content/ArenaScene.h"
#include "content/Content.h"
#include "core/ArmyDataHandler.h"
#include "platform/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each side: warriors in front, an archer line behind.
content::ArenaSetup Sides(int perSide) {
    // Integer division rounds the archers down and the warriors take the rest, so the two always
    // add up to perSide: 40 gives 15 archers and 25 warriors.
    const int archers = perSide * 3 / 8;
    const int warriors = perSide - archers;
    return {{{"Warrior", warriors, {-4.0f, 0.0f}}, {"Archer", archers, {-13.0f, 0.0f}}},
            {{"Warrior", warriors, {4.0f, 0.0f}}, {"Archer", archers, {13.0f, 0.0f}}}};
}

// A frame of the arena while both sides are in the thick of it: detectors, attack starts, strikes,
// arrows in the air, units walking to their targets and falling. The fight is set up again, out of
// the timing, before it thins out.
void BM_ArenaFrame(benchmark::State& state) {
    platform::Engine engine;
    content::ContentError error;
    if (!content::Register(engine, error)) {
        state.SkipWithError(error.Describe().c_str());
        return;
    }
    const int perSide = static_cast<int>(state.range(0));
    // Written once, ahead of the first scene load; the reloads in the loop don't set it again.
    engine.assets().Object<content::ArenaSetup>(content::kArenaSetupAsset) = Sides(perSide);
    constexpr int kWarmUpFrames = 180;  // the lines have met
    constexpr int kFightFrames = 600;   // ten seconds of fighting, then a fresh field
    // Starting at the limit makes the first iteration set up the field, through the same branch as
    // later resets.
    int frames = kFightFrames;
    int alive = 0;
    for (auto _ : state) {
        if (frames >= kFightFrames) {
            state.PauseTiming();
            engine.LoadScene(content::kArenaScene);
            for (int i = 0; i < kWarmUpFrames; ++i)
                engine.Tick(kFrame);
            frames = 0;
            state.ResumeTiming();
        }
        engine.Tick(kFrame);
        ++frames;
    }
    // Counted wherever the last iteration left the fight, so the number depends on how many frames
    // ran since the last reset. It stays 0 if no referee is found.
    if (const content::ArenaReferee* referee = content::FindArenaReferee(engine))
        alive = referee->Alive(true) + referee->Alive(false);
    state.counters["alive_at_end"] = alive;
}
BENCHMARK(BM_ArenaFrame)->Arg(40)->Unit(benchmark::kMillisecond);

// One frame's target choice of every unit with `range(0)` on each side spread over the field, all
// alive and all in range of many: each scans its whole list.
void BM_TargetDetection(benchmark::State& state) {
    platform::Engine engine;
    const int perSide = static_cast<int>(state.range(0));
    platform::Variable<bool> battleMode("battleMode", false);
    platform::Channel<> battleStarted;
    DataManagement::Handlers::ArmyDataHandler army("ArmyDataHandler");
    engine.BeginBuild();
    auto& manager = engine.CreateObject("BattleManager").AddComponent<BattleManager>();
    platform::GameObject& islandObject = engine.CreateObject("EnemyIsland");
    auto& island = islandObject.AddComponent<EnemyIslandController>();
    manager.EnemyIsland = &island;
    std::vector<TargetDetector*> detectors;
    std::uint32_t seed = 12345;
    // A fixed seed gives the same field in every run. The unsigned arithmetic wraps by design; the
    // upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, which a float
    // holds exactly.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < perSide; ++i) {
            platform::GameObject& unit = engine.CreateObject(side == 0 ? "Soldier" : "Enemy",
                                                             side == 0 ? nullptr : &islandObject.transform());
            // Soldiers stand at x from -1 to -21, enemies from 1 to 21, and both at z from -15 to
            // 15. The braces evaluate left to right, so x takes the first draw and z the second.
            unit.transform().SetPosition(
                {(side == 0 ? -1.0f : 1.0f) * (1.0f + 20.0f * next()), 0.0f, 30.0f * next() - 15.0f});
            auto& own = unit.AddComponent<CharacterHealth>(100);
            auto& health = unit.AddComponent<HealthController>();
            // The health controller, the detector and the enemy's controller all refer to this one
            // component's health, so they can't disagree on whether the unit lives.
            health.health = platform::ValueRef<int>(own.health);
            health.healthPool = platform::ValueRef<int>(own.baseHealth);
            TargetDetector* detector = nullptr;
            if (side == 0) {
                auto& player = unit.AddComponent<PlayerTargetDetector>();
                player.battleStartedEvent = &battleStarted;
                detector = &player;
                // Soldiers are listed in the army's data, which the enemy detectors are given;
                // enemies are instead children of the island object and are collected from there.
                auto data = std::make_shared<SoldierData>();
                data->View = &unit;
                army.container.list.push_back(data);
            } else {
                unit.AddComponent<EnemySoldierController>().health = platform::ValueRef<int>(own.health);
                auto& enemy = unit.AddComponent<EnemyTargetDetector>();
                enemy.BattleStartedEvent = &battleStarted;
                enemy.armyDataHandler = &army;
                detector = &enemy;
            }
            detector->range = 16.0f;
            detector->health = platform::ValueRef<int>(own.health);
            detector->isBattleMode = &battleMode;
            detectors.push_back(detector);
        }
    }
    engine.EndBuild();
    // Has to follow the loop, since the enemies are created under the island there. The battle
    // mode and the start event come next, before the first target choice.
    island.CollectEnemies();
    battleMode.SetValue(true);
    battleStarted.Raise();
    int chosen = 0;
    for (auto _ : state) {
        // One iteration is a choice by every unit of both sides, 400 calls for an argument of 200.
        for (TargetDetector* detector : detectors)
            detector->ChooseTarget();
        benchmark::DoNotOptimize(detectors.front()->Target());
    }
    // Counts the units that hold a target after the last round, outside the timing, to show that
    // the scans find something.
    for (TargetDetector* detector : detectors)
        chosen += detector->Target() != nullptr ? 1 : 0;
    state.counters["with_target"] = chosen;
}
BENCHMARK(BM_TargetDetection)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
