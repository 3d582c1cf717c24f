#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/BattleFraming.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/CombatReactors.h"
#include "battle/EnemyIslandController.h"
#include "battle/SoldierController.h"
#include "battle/TreasurePointer.h"
#include "characters/CrewController.h"
#include "characters/CustomCameraFollow.h"
#include "characters/OwnerController.h"
#include "content/BattleTriggerTemplate.h"
#include "content/Chapters.h"
#include "content/GameScene.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/GameManager.h"
#include "core/PlayerDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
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
    // Whether the clouds over the trips cover the whole screen in the frame just run: their wash
    // is opaque only once the two banks have met.
    bool Covered() {
        platform::GameObject* clouds = engine.Find(content::kCloudOverlay);
        if (clouds == nullptr || !clouds->GetComponent<platform::Canvas>()->visible()) return false;
        const platform::Transform* wash = clouds->transform().Find("Wash");
        return wash != nullptr && wash->gameObject().GetComponent<platform::Image>()->color.a >= 0.99f;
    }
    bool OnTheIsland(const platform::Transform& who) {
        return Planar(who.position(), battle().enemyIslandSpawnPoint->position()) <
               content::kEnemyIslandSize * 0.5f + 1.0f;
    }
    TreasurePointer& pointer() {
        return *engine.Find(content::kTreasurePointer)->GetComponent<TreasurePointer>();
    }
};

// What the player sees change around the trips out and home: the player and the soldiers moved,
// the bag (with its MAX sign) put away and back, the armour taken off. Every one of those
// changes comes in a frame in which the clouds cover the whole screen.
TEST_F(BattleGameTest, EverythingThatChangesOnTheWayOutAndHomeChangesUnderFullCloudCover) {
    Recruit(4);
    OwnerController& player = *battle().owner;
    auto* crew = player.GetComponent<CrewController>();
    auto* armour = player.GetComponent<ArmorHandler>();
    ASSERT_NE(crew, nullptr);
    ASSERT_NE(armour, nullptr);
    ASSERT_FALSE(armour->armor.empty());
    armour->ShowArmor(true);  // as the trigger's zone puts it on
    platform::Transform& soldier = army().soldiers.front()->View->transform();

    struct Watched {
        const char* what;
        std::function<bool()> state;
        int expectedChanges;  // out and home, or only home for the armour put on at the trigger
        bool before = false;
        int changes = 0;
    };
    std::vector<Watched> watched;
    watched.push_back({"the player on the island", [&] { return OnTheIsland(player.transform()); }, 2});
    watched.push_back({"a soldier on the island", [&] { return OnTheIsland(soldier); }, 2});
    watched.push_back({"the bag shown", [&] { return crew->bagStack->gameObject().activeInHierarchy(); }, 2});
    watched.push_back({"the armour on", [&] { return armour->armor.front()->activeSelf(); }, 1});
    for (Watched& w : watched)
        w.before = w.state();
    ASSERT_TRUE(watched[2].before);

    const auto step = [&] {
        RunFrames(1);
        for (Watched& w : watched) {
            const bool now = w.state();
            if (now == w.before) continue;
            EXPECT_TRUE(Covered()) << w.what << " changed to " << now << " at " << engine.time().time;
            w.before = now;
            ++w.changes;
        }
    };
    battle().OnBattleStarted(Island(0, 0));
    for (int i = 0; i < 180; ++i)
        step();
    EXPECT_TRUE(watched[0].before && watched[1].before && !watched[2].before) << "all moved over";
    // Home from a won battle, or from a lost one: the same way back.
    ASSERT_TRUE(
        RunUntil([&] { return battle().EnemyIsland->isDefeated || player.health.value() <= 0; }, 120.0));
    if (battle().EnemyIsland->isDefeated) {
        RunSeconds(1.0);
        WalkToTreasure();
    }
    ASSERT_TRUE(RunUntil([&] { return !engine.assets().Var<bool>("battleMode").value(); }, 60.0));
    for (int i = 0; i < 180; ++i)
        step();
    for (const Watched& w : watched)
        EXPECT_EQ(w.changes, w.expectedChanges) << w.what;
}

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
    RunSeconds(1.5);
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
    RunSeconds(1.5);
    ASSERT_NE(battle().EnemyIsland, nullptr);
    const glm::vec3 islandAt = battle().enemyIslandSpawnPoint->position();
    EXPECT_LT(Planar(battle().owner->transform().position(), islandAt), content::kEnemyIslandSize * 0.5f);
    for (const auto& record : army().soldiers)
        EXPECT_LT(Planar(record->View->transform().position(), islandAt), content::kEnemyIslandSize * 0.5f);
    // The view aims ahead of the player, towards the enemies to the north, so the fight is in
    // the middle of the screen.
    const CustomCameraFollow& follow = *engine.FindObjectOfType<CustomCameraFollow>();
    RunSeconds(2.0);
    EXPECT_GT(follow.offset.z, 2.0f);
    EXPECT_LE(glm::length(follow.offset), BattleFraming::kMostAhead + 1e-3f);

    EXPECT_FALSE(pointer().IsShown());
    ASSERT_TRUE(RunUntil([&] { return battle().EnemyIsland->isDefeated; }, 120.0));
    EXPECT_GT(battle().owner->health.value(), 0);
    RunSeconds(1.0);
    EXPECT_TRUE(chapters().chapterStatus.enemyDefeatStatuses[0]);
    // The battle waits for the treasure: a marker over the pile says so until the last coin.
    ASSERT_TRUE(pointer().IsShown());
    EXPECT_LT(Planar(pointer().marker->transform().position(),
                     battle().EnemyIsland->treasureStack->transform().position()),
              1e-3f);
    WalkToTreasure();
    RunFrames(1);
    EXPECT_FALSE(pointer().IsShown()) << "over the player picking the coins up, it would cover it";
    ASSERT_TRUE(RunUntil([&] { return gold().value() == goldBefore + first.goldCount; }, 30.0))
        << gold().value();
    RunFrames(1);
    EXPECT_FALSE(pointer().IsShown());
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
    EXPECT_LT(glm::length(follow.offset), 0.05f) << "the view is back over the player";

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
