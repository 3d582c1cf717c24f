#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/HealthController.h"
#include "battle/PlayerTargetDetector.h"
#include "characters/CharacterHealth.h"
#include "support/TestWorld.h"

// Every allocation of this test binary is counted, so a scan can be shown to make none. Not
// under AddressSanitizer: it brings its own allocator, which must see every new and delete (gcc
// tells with __SANITIZE_ADDRESS__, clang with __has_feature).
#if defined(__has_feature)
#define ISLEFORGE_HAS_FEATURE(feature) __has_feature(feature)
#else
#define ISLEFORGE_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || ISLEFORGE_HAS_FEATURE(address_sanitizer)
#define ISLEFORGE_COUNTS_ALLOCATIONS 0
#else
#define ISLEFORGE_COUNTS_ALLOCATIONS 1
#endif
namespace {
std::atomic<long> allocations{0};
}

#if ISLEFORGE_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif

namespace {

using ScanAllocationTest = testing_support::TestWorld;

// Every unit scans its whole list every frame: that must cost no allocation, or a big battle
// would churn the heap each frame.
TEST_F(ScanAllocationTest, ChoosingATargetAllocatesNothing) {
    if (!ISLEFORGE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    platform::Variable<bool> battleMode("battleMode", true);
    platform::Channel<> battleStarted;
    engine.BeginBuild();
    auto& manager = engine.CreateObject("BattleManager").AddComponent<BattleManager>();
    platform::GameObject& islandObject = engine.CreateObject("EnemyIsland");
    auto& island = islandObject.AddComponent<EnemyIslandController>();
    manager.EnemyIsland = &island;
    for (int i = 0; i < 100; ++i) {
        platform::GameObject& enemy = engine.CreateObject("Enemy", &islandObject.transform());
        enemy.transform().SetPosition({1.0f + 0.1f * static_cast<float>(i), 0.0f, 0.0f});
        auto& own = enemy.AddComponent<CharacterHealth>(i % 3 == 0 ? 0 : 100);
        enemy.AddComponent<HealthController>().health = platform::ValueRef<int>(own.health);
        enemy.AddComponent<EnemySoldierController>();
    }
    platform::GameObject& soldier = engine.CreateObject("Soldier");
    auto& detector = soldier.AddComponent<PlayerTargetDetector>();
    detector.battleStartedEvent = &battleStarted;
    detector.range = 5.0f;
    detector.health = 1;
    detector.isBattleMode = &battleMode;
    engine.EndBuild();
    island.CollectEnemies();
    battleStarted.Raise();
    ASSERT_EQ(detector.targets().size(), 100u);

    const long before = allocations.load();
    for (int frame = 0; frame < 10; ++frame)
        detector.ChooseTarget();
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_NE(detector.Target(), nullptr);
}

}  // namespace
