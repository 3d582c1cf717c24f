#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "characters/CharacterHealth.h"
#include "characters/OwnerController.h"
#include "content/ItemTemplates.h"
#include "core/ChapterDataHandler.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/SphereCollider.h"
#include "platform/Transform.h"
#include "stack/StackController.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;

// A battle manager with a player character, two chapters of four islands and island templates of
// `enemies` soldiers each, a treasure pile and a stand for the player: the routine alone, without
// the game scene, so that every wait can be timed to the frame.
class BattleFlowTest : public testing_support::TestWorld {
protected:
    static constexpr glm::vec3 kStand{40.0f, 0.0f, 3.0f};

    // The manager lets go of battle mode as it dies, and battle mode is this fixture's: the
    // manager goes first, so a test may end in the middle of a battle.
    void TearDown() override {
        if (battle != nullptr) engine.Destroy(&battle->gameObject());
        TestWorld::TearDown();
    }

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        for (int c = 1; c <= 2; ++c) {
            ChapterInfo chapter;
            for (int i = 1; i <= 4; ++i) {
                const std::string path = "Test/Island" + std::to_string(c) + "-" + std::to_string(i);
                engine.templates().Register(path, [this](GameObject& root) { BuildIsland(root); });
                chapter.islands.push_back({i + 1, 3, path});
            }
            chapters.push_back(chapter);
        }
        chapterRecords.SetInitialValues();

        GameObject& player = engine.CreateObject("Player");
        auto& health = player.AddComponent<CharacterHealth>(100);
        owner = &player.AddComponent<OwnerController>();
        owner->health = platform::ValueRef<int>(health.health);
        playerHealth = &health.health;

        GameObject& mapObject = engine.CreateObject("BattleMap");
        auto& map = mapObject.AddComponent<BattleMapController>();
        map.chapterInfos = chapters;

        GameObject& spawn = engine.CreateObject("EnemyIslandSpawnPoint");
        spawn.transform().SetPosition({0.0f, 0.0f, 90.0f});
        GameObject& battleObject = engine.CreateObject("BattleManager");
        battle = &battleObject.AddComponent<BattleManager>();
        battle->owner = owner;
        battle->battleMapController = &map;
        battle->chapterDataHandler = &chapterRecords;
        battle->enemyIslandSpawnPoint = &spawn.transform();
        battle->isBattleMode = &battleMode;
        battle->battleStartedEvent = &started;
        battle->battleEndedEvent = &ended;
        battle->victoryEvent = &victory;
        subscriptions.push_back(started.Subscribe([this] { ++startedCount; }));
        subscriptions.push_back(ended.Subscribe([this] { ++endedCount; }));
        subscriptions.push_back(victory.Subscribe([this] { ++victoryCount; }));
        RunFrames(1);
    }

    void BuildIsland(GameObject& root) {
        auto& island = root.AddComponent<EnemyIslandController>();
        GameObject& stand = engine.CreateObject("PlayerStandPosition", &root.transform());
        stand.transform().SetLocalPosition(kStand - glm::vec3(0.0f, 0.0f, 90.0f));
        island.playerStandPosition = &stand.transform();
        GameObject& pile = engine.CreateObject("Treasure", &root.transform());
        island.treasureStack = &pile.AddComponent<StackController>();
        island.treasureStack->itemLimit = 1000;
        auto& zone = pile.AddComponent<platform::SphereCollider>();
        zone.isTrigger = true;
        island.treasureCollider = &zone;
        for (int i = 0; i < enemies; ++i) {
            GameObject& enemy = engine.CreateObject("Enemy " + std::to_string(i), &root.transform());
            auto& health = enemy.AddComponent<CharacterHealth>(50);
            enemy.AddComponent<EnemySoldierController>().health = platform::ValueRef<int>(health.health);
        }
    }

    EnemyIslandController& island() {
        EXPECT_NE(battle->EnemyIsland, nullptr);
        return *battle->EnemyIsland;
    }
    void KillEnemies() {
        for (EnemySoldierController* enemy : std::vector<EnemySoldierController*>(island().Enemies))
            enemy->gameObject().GetComponent<CharacterHealth>()->health.SetValue(0);
    }
    // The player picks the coins up: one a frame, each out of the treasure's record.
    void TakeCoins(int count) {
        StackController& treasure = *island().treasureStack;
        for (int i = 0; i < count; ++i) {
            StackItem* coin = treasure.TakeLastItem("Gold");
            ASSERT_NE(coin, nullptr);
            engine.Destroy(&coin->gameObject());
            RunFrames(1);
        }
    }
    std::vector<std::string> DesignEvents() {
        std::vector<std::string> names;
        for (const auto& event : dynamic_cast<platform::AnalyticsRecorder&>(engine.analytics()).events()) {
            if (event.kind != platform::AnalyticsEventKind::Design) continue;
            if (event.name.find("chapter") == std::string::npos) continue;
            EXPECT_EQ(event.value, 0.0f) << event.name;
            names.push_back(event.name);
        }
        return names;
    }
    // From the start of a battle on island `number` (0-based) of chapter `chapter` (1-based) to
    // the fight: the island made, a frame, battle mode, half a second, the player put over.
    void StartOn(int chapter, int number) {
        chapterRecords.chapterStatus.chapterNumber = chapter;
        battle->OnBattleStarted(chapters[chapter - 1].islands[number]);
        ASSERT_NE(battle->EnemyIsland, nullptr);
        EXPECT_TRUE(battle->isTargetSelected);
        EXPECT_FALSE(battleMode.value());
        RunFrames(1);
        EXPECT_TRUE(battleMode.value());
        EXPECT_EQ(startedCount, 1);
        RunSeconds(BattleManager::kStartDelay);
        EXPECT_LT(glm::distance(owner->transform().position(), kStand), 1e-3f);
        RunFrames(1);
    }

    std::vector<ChapterInfo> chapters;
    DataManagement::Handlers::ChapterDataHandler chapterRecords{"ChapterDataHandler"};
    platform::Variable<bool> battleMode{"battleMode", false};
    platform::Channel<> started, ended, victory;
    std::vector<platform::Subscription> subscriptions;
    int startedCount = 0, endedCount = 0, victoryCount = 0;
    int enemies = 3;
    OwnerController* owner = nullptr;
    platform::Variable<int>* playerHealth = nullptr;
    BattleManager* battle = nullptr;
};

// The third island of the second chapter is reported as chapter 1, island 2 (both from 0), and
// the battle waits for the last coin of the treasure, then two seconds, before it ends.
TEST_F(BattleFlowTest, AWinWaitsForTheLastCoinAndReportsChapterAndIslandFromZero) {
    StartOn(2, 2);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"started_chapter1_2"});
    EXPECT_EQ(island().Enemies.size(), 3u);
    EXPECT_EQ(island().treasureStack->data->itemData.size(), 3u);
    EXPECT_FALSE(island().treasureCollider->enabled());

    KillEnemies();
    EXPECT_TRUE(island().isDefeated);
    EXPECT_TRUE(island().treasureCollider->enabled());
    RunSeconds(BattleManager::kVictoryDelay - 0.05);
    EXPECT_EQ(victoryCount, 0);
    RunSeconds(0.1);
    EXPECT_EQ(victoryCount, 1);
    EXPECT_EQ(chapterRecords.chapterStatus.enemyDefeatStatuses,
              (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"started_chapter1_2", "win_chapter1_2"}));

    // Coins left lying there keep the battle going.
    RunSeconds(10.0);
    TakeCoins(2);
    RunSeconds(10.0);
    EXPECT_EQ(endedCount, 0);
    EXPECT_TRUE(battleMode.value());

    TakeCoins(1);
    RunSeconds(BattleManager::kAfterTreasureDelay - 0.1);
    EXPECT_EQ(endedCount, 0);
    RunSeconds(0.15);
    EXPECT_EQ(endedCount, 1);
    EXPECT_FALSE(battleMode.value());
    EXPECT_FALSE(battle->isTargetSelected);
    EXPECT_EQ(DesignEvents(),
              (std::vector<std::string>{"started_chapter1_2", "win_chapter1_2", "completed_chapter1_2"}));

    const platform::Handle<GameObject> islandObject(&island().gameObject());
    RunSeconds(BattleManager::kRemoveIslandDelay + 0.05);
    EXPECT_FALSE(islandObject);
    EXPECT_EQ(battle->EnemyIsland, nullptr);
    EXPECT_EQ(victoryCount, 1);
}

// A lost battle changes no flag and raises no victory; it ends two seconds after the fall. When
// the player falls in the very frame the last enemy does, the battle is lost all the same.
TEST_F(BattleFlowTest, ALossMarksNothingAndBeatsAVictoryInTheSameFrame) {
    for (const bool lastEnemyFallsToo : {false, true}) {
        SCOPED_TRACE(lastEnemyFallsToo ? "with the last enemy" : "alone");
        startedCount = endedCount = victoryCount = 0;
        dynamic_cast<platform::AnalyticsRecorder&>(engine.analytics()).Clear();
        playerHealth->SetValue(100);
        StartOn(1, 0);
        if (lastEnemyFallsToo) KillEnemies();
        playerHealth->SetValue(0);
        RunSeconds(BattleManager::kAfterLossDelay - 0.05);
        EXPECT_EQ(endedCount, 0);
        RunSeconds(0.1);
        EXPECT_EQ(endedCount, 1);
        EXPECT_EQ(victoryCount, 0);
        EXPECT_EQ(chapterRecords.chapterStatus.enemyDefeatStatuses, std::vector<bool>(4, false));
        EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"started_chapter0_0", "lose_chapter0_0",
                                                            "completed_chapter0_0"}));
        RunSeconds(BattleManager::kRemoveIslandDelay + 0.1);
        EXPECT_EQ(battle->EnemyIsland, nullptr);
    }
}

// The player character felled after the last enemy (by an arrow still in the air, during the
// victory's wait or beside the treasure) can pick no coin up: the battle stays won, the coins
// left count as picked up, once, and the battle ends instead of waiting for ever.
TEST_F(BattleFlowTest, APlayerFelledAfterTheVictoryGetsTheCoinsLeftAndTheBattleEnds) {
    platform::Variable<int> gold{"goldAmount", 10};
    owner->gold = &gold;
    for (const bool duringTheWait : {true, false}) {
        SCOPED_TRACE(duringTheWait ? "during the victory's wait" : "beside the treasure");
        startedCount = endedCount = victoryCount = 0;
        gold.SetValue(10);
        playerHealth->SetValue(100);
        chapterRecords.SetInitialValues();
        StartOn(2, 2);
        KillEnemies();
        if (duringTheWait) {
            RunSeconds(BattleManager::kVictoryDelay * 0.5);
            playerHealth->SetValue(0);
            RunSeconds(BattleManager::kVictoryDelay * 0.5 + 0.05);
        } else {
            RunSeconds(BattleManager::kVictoryDelay + 0.05);
            TakeCoins(1);
            gold.SetValue(gold.value() + 1);  // the coin taken, as the player's stack would count it
            playerHealth->SetValue(0);
            RunFrames(1);
        }
        EXPECT_EQ(victoryCount, 1);
        EXPECT_EQ(chapterRecords.chapterStatus.enemyDefeatStatuses,
                  (std::vector<bool>{false, false, true, false}));
        EXPECT_EQ(gold.value(), 13);
        RunSeconds(BattleManager::kAfterTreasureDelay + 0.1);
        EXPECT_EQ(endedCount, 1);
        EXPECT_FALSE(battle->isTargetSelected);
        EXPECT_EQ(gold.value(), 13);
        RunSeconds(BattleManager::kRemoveIslandDelay + 0.1);
        EXPECT_EQ(battle->EnemyIsland, nullptr);
    }
}

// A treasure won with the count near its largest value stops the count there instead of wrapping
// it round; a count already at its largest can take no coin, so the battle does not wait for them.
TEST_F(BattleFlowTest, ATreasureStopsTheGoldCountAtItsLargestValue) {
    constexpr int kMost = std::numeric_limits<int>::max();
    platform::Variable<int> gold{"goldAmount", 0};
    owner->gold = &gold;
    for (const bool alreadyFull : {false, true}) {
        SCOPED_TRACE(alreadyFull ? "already full" : "felled beside the treasure");
        startedCount = endedCount = 0;
        gold.SetValue(alreadyFull ? kMost : kMost - 1);
        playerHealth->SetValue(100);
        chapterRecords.SetInitialValues();
        StartOn(2, 2);
        KillEnemies();
        RunSeconds(BattleManager::kVictoryDelay + 0.05);
        if (!alreadyFull) playerHealth->SetValue(0);
        RunSeconds(BattleManager::kAfterTreasureDelay + 0.1);
        EXPECT_EQ(endedCount, 1);
        EXPECT_EQ(gold.value(), kMost);
        RunSeconds(BattleManager::kRemoveIslandDelay + 0.1);
        EXPECT_EQ(battle->EnemyIsland, nullptr);
    }
}

// A save with two flags only (an older or edited one): the third island's win is kept and saved.
TEST_F(BattleFlowTest, AWinOnTheThirdIslandOfAShortSavedListSetsItsFlagAndIsSaved) {
    std::string error;
    ASSERT_TRUE(chapterRecords.Load(R"({"chapterNumber":2,"enemyDefeatStatuses":[true,true]})", &error))
        << error;
    StartOn(2, 2);
    KillEnemies();
    RunSeconds(BattleManager::kVictoryDelay + 0.05);
    EXPECT_EQ(chapterRecords.chapterStatus.enemyDefeatStatuses, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(chapterRecords.GetSaveData(),
              R"({"chapterNumber":2,"enemyDefeatStatuses":[true,true,true,false]})");
}

TEST_F(BattleFlowTest, AnEmptyTreasureEndsTheBattleTwoSecondsAfterTheVictory) {
    chapters[0].islands[1].goldCount = 0;
    battle->battleMapController->chapterInfos = chapters;
    StartOn(1, 1);
    EXPECT_TRUE(island().treasureStack->data->itemData.empty());
    KillEnemies();
    RunSeconds(BattleManager::kVictoryDelay + BattleManager::kAfterTreasureDelay - 0.05);
    EXPECT_EQ(victoryCount, 1);
    EXPECT_EQ(endedCount, 0);
    RunSeconds(0.1);
    EXPECT_EQ(endedCount, 1);
    EXPECT_EQ(chapterRecords.chapterStatus.enemyDefeatStatuses,
              (std::vector<bool>{false, true, false, false}));
}

// One battle at a time; a path that names no island starts none and leaves the way open.
TEST_F(BattleFlowTest, ASecondChoiceDuringABattleAndAPathWithoutAnIslandStartNothing) {
    battle->OnBattleStarted({1, 5, "No/Such/Island"});
    EXPECT_FALSE(battle->isTargetSelected);
    EXPECT_EQ(battle->EnemyIsland, nullptr);
    RunFrames(2);
    EXPECT_EQ(startedCount, 0);

    StartOn(1, 0);
    EnemyIslandController* const first = battle->EnemyIsland;
    battle->OnBattleStarted(chapters[0].islands[1]);
    RunSeconds(1.0);
    EXPECT_EQ(battle->EnemyIsland, first);
    EXPECT_EQ(startedCount, 1);
    EXPECT_EQ(battle->enemyIslandSpawnPoint->childCount(), 1);

    // Nor in the second after the battle stops, while its island is still there: that battle's
    // end would take the new one's island with it.
    playerHealth->SetValue(0);
    RunSeconds(BattleManager::kAfterLossDelay + 0.05);
    EXPECT_EQ(endedCount, 1);
    EXPECT_FALSE(battle->isTargetSelected);
    battle->OnBattleStarted(chapters[0].islands[1]);
    EXPECT_FALSE(battle->isTargetSelected);
    RunSeconds(BattleManager::kRemoveIslandDelay + 0.1);
    EXPECT_EQ(battle->EnemyIsland, nullptr);
    EXPECT_EQ(startedCount, 1);
}

}  // namespace
