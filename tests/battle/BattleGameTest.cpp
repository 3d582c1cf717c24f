#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyIslandController.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/Chapters.h"
#include "content/GameScene.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/GameManager.h"
#include "core/PlayerDataHandler.h"
#include "platform/Engine.h"
#include "platform/Transform.h"
#include "stack/StackController.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;
using DataManagement::Handlers::ChapterDataHandler;

float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The real "Game" scene with the shipped chapters: a recruited army sails over, fights by itself
// beside the player character and comes home.
class BattleGameTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
    }

    BattleManager& battle() { return *BattleManager::Instance; }
    ArmyDataHandler& records() { return *engine.assets().Find<ArmyDataHandler>("ArmyDataHandler"); }
    ChapterDataHandler& chapters() { return *engine.assets().Find<ChapterDataHandler>("ChapterDataHandler"); }
    ArmyController& army() { return *dynamic_cast<ArmyController*>(GameManager::Instance->armyController); }
    platform::Variable<int>& gold() { return engine.assets().Var<int>("goldAmount"); }
    const IslandInfo& Island(int chapter, int number) {
        return battle().battleMapController->chapterInfos.at(chapter).islands.at(number);
    }

    void Recruit(int warriors) {
        for (int i = 0; i < warriors; ++i) {
            platform::GameObject* soldier = records().CreateSoldier("Warrior");
            ASSERT_NE(soldier, nullptr);
            soldier->transform().SetPosition({20.0f, 0.0f, -20.0f});
            soldier->GetComponent<SoldierController>()->OnSpawn();
        }
        RunSeconds(20.0);
    }
    // Runs until `done` or `seconds` have passed; whether it came.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = engine.time().time + seconds;
        while (!done() && engine.time().time < end)
            RunFrames(1);
        return done();
    }
    // The player walks onto the beaten island's treasure.
    void WalkToTreasure() {
        StackController* treasure = battle().EnemyIsland->treasureStack;
        ASSERT_NE(treasure, nullptr);
        battle().owner->transform().SetPosition(treasure->transform().position());
    }
    std::multiset<std::string> SavedArmy() {
        std::multiset<std::string> kinds;
        for (const auto& record : records().container.list)
            kinds.insert(record->type);
        return kinds;
    }
    void Restart() {
        ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
        RunFrames(1);
    }
    // The game killed outright: no save at the end, the next start finds what `saved` held.
    void RestartAfterAKill(const std::string& saved) {
        ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
        RunFrames(1);
        engine.store().SetString("SnapShot", saved);
        ASSERT_TRUE(engine.store().Flush());
        ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
        RunFrames(1);
    }
};

TEST_F(BattleGameTest, TheSceneHasTheChaptersAndAnIslandSpawnPointInTheSea) {
    ASSERT_NE(battle().battleMapController, nullptr);
    const auto& infos = battle().battleMapController->chapterInfos;
    // The three designed chapters and the one a completed third would move the map on to.
    ASSERT_GE(infos.size(), 2u);
    EXPECT_EQ(infos[0].islands.size(), 4u);
    for (const ChapterInfo& chapter : infos)
        for (const IslandInfo& island : chapter.islands)
            EXPECT_TRUE(engine.templates().Has(island.path)) << island.path;
    ASSERT_NE(battle().enemyIslandSpawnPoint, nullptr);
    const glm::vec3 at = battle().enemyIslandSpawnPoint->position();
    EXPECT_GT(std::abs(at.z) - content::kEnemyIslandSize * 0.5f, 32.0f);
}

// A game saved in a chapter past the designed ones finds it, and the next, on the map, and can
// fight there; the formation waits beside the army again afterwards.
TEST_F(BattleGameTest, AGameInAGeneratedChapterHasItsIslandsAfterARestart) {
    const int designed = static_cast<int>(
        engine.assets().Find<content::ChapterBook>(content::kChapterBookAsset)->chapters.size());
    chapters().chapterStatus.chapterNumber = designed + 2;
    Restart();
    const auto& infos = battle().battleMapController->chapterInfos;
    ASSERT_EQ(static_cast<int>(infos.size()), designed + 3);
    const IslandInfo& generated = infos[static_cast<std::size_t>(designed + 1)].islands[0];
    EXPECT_GT(generated.goldCount, infos[static_cast<std::size_t>(designed - 1)].islands[0].goldCount);
    const glm::vec3 formationHome = battle().formation->position();
    battle().OnBattleStarted(generated);
    RunSeconds(1.0);
    ASSERT_NE(battle().EnemyIsland, nullptr);
    EXPECT_EQ(battle().EnemyIsland->Info.path, generated.path);
    EXPECT_GT(glm::distance(battle().formation->position(), formationHome), 10.0f);
    ASSERT_TRUE(RunUntil([&] { return BattleManager::Instance->EnemyIsland == nullptr; }, 300.0));
    EXPECT_LT(glm::distance(battle().formation->position(), formationHome), 1e-3f);
}

// From a recruited army: over to the first island, the fight, the treasure counted into the gold,
// everybody home, the island beaten in the save and still beaten after a restart.
TEST_F(BattleGameTest, AFirstSquadWinsTheFirstIslandCollectsItsTreasureAndComesHome) {
    Recruit(4);
    ASSERT_EQ(army().soldiers.size(), 4u);
    const int goldBefore = gold().value();
    const IslandInfo first = Island(0, 0);
    battle().OnBattleStarted(first);
    RunSeconds(1.0);
    ASSERT_NE(battle().EnemyIsland, nullptr);
    const glm::vec3 islandAt = battle().enemyIslandSpawnPoint->position();
    EXPECT_LT(Planar(battle().owner->transform().position(), islandAt), content::kEnemyIslandSize * 0.5f);
    for (const auto& record : army().soldiers)
        EXPECT_LT(Planar(record->View->transform().position(), islandAt), content::kEnemyIslandSize * 0.5f);

    ASSERT_TRUE(RunUntil([&] { return battle().EnemyIsland->isDefeated; }, 120.0));
    EXPECT_GT(battle().owner->health.value(), 0);
    RunSeconds(1.0);
    EXPECT_TRUE(chapters().chapterStatus.enemyDefeatStatuses[0]);
    WalkToTreasure();
    ASSERT_TRUE(RunUntil([&] { return gold().value() == goldBefore + first.goldCount; }, 30.0))
        << gold().value();
    ASSERT_TRUE(RunUntil([&] { return BattleManager::Instance->EnemyIsland == nullptr; }, 10.0));
    EXPECT_FALSE(engine.assets().Var<bool>("battleMode").value());
    const std::size_t survivors = army().soldiers.size();
    EXPECT_GT(survivors, 0u);
    RunSeconds(25.0);
    const glm::vec3 home = army().SpawnPoint();
    for (const auto& record : army().soldiers) {
        EXPECT_LT(Planar(record->View->transform().position(), army().GetStandPosition(record->index)), 0.5f)
            << record->index;
    }
    EXPECT_LT(Planar(battle().owner->transform().position(), home), 40.0f);
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);

    Restart();
    EXPECT_TRUE(chapters().chapterStatus.enemyDefeatStatuses[0]);
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);
    EXPECT_EQ(army().soldiers.size(), survivors);
}

// The win is saved the moment the last enemy falls: a game killed while the treasure still lies
// there (no save at its end) starts beaten on that island, with the treasure paid in full once,
// the army as it stood and everybody home.
TEST_F(BattleGameTest, AGameKilledAfterTheVictoryKeepsTheWinAndThePileOnce) {
    Recruit(4);
    const int goldBefore = gold().value();
    const IslandInfo first = Island(0, 0);
    battle().OnBattleStarted(first);
    ASSERT_TRUE(
        RunUntil([&] { return battle().EnemyIsland != nullptr && battle().EnemyIsland->isDefeated; }, 120.0));
    RunFrames(1);
    const std::string atTheWin = engine.store().GetString("SnapShot");
    const std::multiset<std::string> survivors = SavedArmy();
    // The pickup has begun, which the save knows nothing of.
    WalkToTreasure();
    ASSERT_TRUE(RunUntil([&] { return gold().value() >= goldBefore + 3; }, 10.0));

    RestartAfterAKill(atTheWin);
    EXPECT_EQ(chapters().chapterStatus.enemyDefeatStatuses, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);
    EXPECT_EQ(SavedArmy(), survivors);
    EXPECT_EQ(army().soldiers.size(), survivors.size());
    EXPECT_FALSE(engine.assets().Var<bool>("battleMode").value());
    EXPECT_EQ(battle().EnemyIsland, nullptr);
    RunSeconds(25.0);
    for (const auto& record : army().soldiers)
        EXPECT_LT(Planar(record->View->transform().position(), army().GetStandPosition(record->index)), 0.5f);
    EXPECT_LT(Planar(battle().owner->transform().position(), army().SpawnPoint()), 40.0f);
    // Paid once: neither the next save nor the next start adds the pile again.
    Restart();
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);
}

// The player alone against the last island of the last designed chapter: lost, and the game goes
// on at home as before.
TEST_F(BattleGameTest, ABattleThatCannotBeWonIsLostWithoutLosingTheGame) {
    const int goldBefore = gold().value();
    battle().OnBattleStarted(Island(2, 3));
    ASSERT_TRUE(RunUntil([&] { return BattleManager::Instance->EnemyIsland == nullptr; }, 300.0));
    EXPECT_FALSE(battle().isTargetSelected);
    EXPECT_EQ(chapters().chapterStatus.enemyDefeatStatuses, std::vector<bool>(4, false));
    EXPECT_EQ(chapters().chapterStatus.chapterNumber, 1);
    RunSeconds(2.0);
    OwnerController& owner = *battle().owner;
    EXPECT_GT(owner.health.value(), 0);
    EXPECT_TRUE(owner.isListening());
    EXPECT_LT(Planar(owner.transform().position(), glm::vec3(0.0f)), 40.0f);
    EXPECT_EQ(gold().value(), goldBefore);
    EXPECT_FALSE(engine.assets().Var<bool>("battleMode").value());
    // Another battle can be chosen.
    battle().OnBattleStarted(Island(0, 0));
    EXPECT_TRUE(battle().isTargetSelected);
}

// The scene ending in the middle of a battle (a quit, a match that ends) leaves a save with the
// army and the gold home and whole: before the fight is decided nothing is beaten; after the
// victory the island stays beaten and the coins still lying there count as picked up, once.
TEST_F(BattleGameTest, ASceneEndingMidBattleLeavesAConsistentSave) {
    Recruit(4);
    const int goldBefore = gold().value();
    const IslandInfo first = Island(0, 0);

    battle().OnBattleStarted(first);
    RunSeconds(3.0);
    ASSERT_NE(battle().EnemyIsland, nullptr);
    ASSERT_FALSE(battle().EnemyIsland->isDefeated);
    const std::multiset<std::string> fighting = SavedArmy();
    Restart();
    EXPECT_EQ(SavedArmy(), fighting);
    EXPECT_EQ(army().soldiers.size(), fighting.size());
    EXPECT_EQ(engine.assets().Var<int>("warriorCount").value(), static_cast<int>(fighting.size()));
    EXPECT_EQ(gold().value(), goldBefore);
    EXPECT_EQ(chapters().chapterStatus.enemyDefeatStatuses, std::vector<bool>(4, false));
    EXPECT_FALSE(engine.assets().Var<bool>("battleMode").value());
    EXPECT_EQ(battle().EnemyIsland, nullptr);
    RunSeconds(25.0);
    for (const auto& record : army().soldiers)
        EXPECT_LT(Planar(record->View->transform().position(), army().GetStandPosition(record->index)), 0.5f);

    // Again, now ended after the victory with the treasure partly picked up.
    battle().OnBattleStarted(first);
    ASSERT_TRUE(
        RunUntil([&] { return battle().EnemyIsland != nullptr && battle().EnemyIsland->isDefeated; }, 120.0));
    RunSeconds(1.0);
    WalkToTreasure();
    ASSERT_TRUE(RunUntil([&] { return gold().value() >= goldBefore + 5; }, 10.0));
    ASSERT_LT(gold().value(), goldBefore + first.goldCount);
    const std::multiset<std::string> survivors = SavedArmy();
    Restart();
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);
    EXPECT_EQ(chapters().chapterStatus.enemyDefeatStatuses, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(SavedArmy(), survivors);
    EXPECT_FALSE(engine.assets().Var<bool>("battleMode").value());
    // Nothing is paid again by the next save.
    GameManager::Instance->Save();
    Restart();
    EXPECT_EQ(gold().value(), goldBefore + first.goldCount);
}

}  // namespace
