#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/BattleMapSpawnPoint.h"
#include "battle/BattleUIHandler.h"
#include "battle/DummyEnemyInfo.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/EnemyShipSpawnPoint.h"
#include "battle/InfoPanel.h"
#include "battle/PlayerRaftInfoHandler.h"
#include "content/BattleMap.h"
#include "content/Chapters.h"
#include "content/PlayerTemplate.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/DataManager.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/UiElements.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;
using DataManagement::Handlers::ChapterDataHandler;
using DataManagement::Handlers::CrewDataHandler;

// Chapters whose numbers tell them apart: chapter c, island i has 10c + i enemies.
std::vector<ChapterInfo> TestChapters() {
    std::vector<ChapterInfo> chapters;
    for (int c = 1; c <= 3; ++c) {
        ChapterInfo chapter;
        for (int i = 0; i < 4; ++i)
            chapter.islands.push_back(
                {10 * c + i, 100 * c + i, "Test/Island" + std::to_string(c) + std::to_string(i)});
        chapters.push_back(chapter);
    }
    return chapters;
}

// The battle map of the real game scene, with the test's chapters put in before its first frame.
class BattleMapTest : public testing_support::GameWorld {
protected:
    BattleMapController* map = nullptr;
    BattleUIHandler* ui = nullptr;
    ChapterDataHandler* chapters = nullptr;
    int closeRequests = 0;
    int upgradeSequences = 0;
    platform::Subscription closeWatch;
    platform::Subscription upgradeWatch;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        chapters = engine.assets().Find<ChapterDataHandler>("ChapterDataHandler");
        ASSERT_NE(chapters, nullptr);
    }
    // `before` runs once the scene is built and restored, before its first frame.
    void StartGame(const std::function<void()>& before = {}) {
        ASSERT_TRUE(engine.LoadScene("Game"));
        platform::GameObject* overlay = engine.Find(content::kBattleMap);
        ASSERT_NE(overlay, nullptr);
        map = overlay->GetComponent<BattleMapController>();
        ui = overlay->GetComponent<BattleUIHandler>();
        ASSERT_NE(map, nullptr);
        map->chapterInfos = TestChapters();
        if (before) before();
        closeWatch =
            engine.assets().Chan<>(content::kCloseBattleMapChannel).Subscribe([this] { ++closeRequests; });
        upgradeWatch = engine.assets().Chan<>(content::kStartUpgradeSequenceChannel).Subscribe([this] {
            ++upgradeSequences;
        });
        RunFrames(1);
        ASSERT_EQ(map->dummyEnemies().size(), 4u);
    }
    std::vector<bool>& flags() { return chapters->chapterStatus.enemyDefeatStatuses; }
    EnemyInfoHandler& island(int i) { return *map->dummyEnemies()[static_cast<std::size_t>(i)]; }
    platform::GameObject* crossOf(int i) { return island(i).currentShip()->cross; }
    // Soldiers in the saved army, without their objects: the map opens only for an army.
    void Enlist(int soldiers) {
        auto* army = engine.assets().Find<ArmyDataHandler>("ArmyDataHandler");
        for (int i = 0; i < soldiers; ++i)
            army->container.list.push_back(std::make_shared<SoldierData>());
    }
    void OpenMap() {
        engine.assets().Chan<>(content::kOpenBattleMapChannel).Raise();
        RunSeconds(BattleUIHandler::FadeDuration);
    }
    void EndBattle() { engine.assets().Chan<>(content::kBattleEndedChannel).Raise(); }
    // The chapter number of the save in the store ("" when nothing is saved).
    std::string SavedChapter() {
        const std::string text = engine.store().GetString("SnapShot");
        const std::string key = "chapterNumber\\\":";
        const auto at = text.find(key);
        return at == std::string::npos ? "" : text.substr(at + key.size(), 1);
    }
    int shipLevel() { return engine.assets().Var<int>(content::kShipLevelVariable, 0).value(); }
    int saves() { return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store()).flushCount(); }
};

TEST_F(BattleMapTest, ANewGameShowsTheFirstChapterOnTheFourPlacesWithoutCrosses) {
    StartGame();
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 1);
    ASSERT_EQ(BattleManager::Instance->battleMapController, map);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(island(i).index, i);
        EXPECT_EQ(island(i).islandInfo().enemyCount, 10 + i);
        EXPECT_EQ(island(i).transform().parent(), map->enemyUnitSpawnPoints[static_cast<std::size_t>(i)]);
        ASSERT_NE(island(i).currentShip(), nullptr);
        EXPECT_FALSE(crossOf(i)->activeSelf());
        EXPECT_TRUE(island(i).button->interactable);
    }
}

TEST_F(BattleMapTest, TheDangerIsColouredAgainstTheArmyAndThePlayer) {
    StartGame([this] { Enlist(3); });
    const struct {
        int enemies;
        glm::vec4 colour;
    } cases[] = {{5, InfoPanel{}.dangerColor}, {3, InfoPanel{}.safeColor}, {4, InfoPanel::EvenColor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enemies);
        map->chapterInfos[0].islands[0].enemyCount = c.enemies;
        map->SetEnemyInfos();
        auto* panel = dynamic_cast<InfoPanel*>(island(0).defaultInfoPanel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->dangerLevel->text, std::to_string(c.enemies));
        EXPECT_EQ(panel->goldAmount->text, "100");
        EXPECT_EQ(panel->dangerLevel->color, c.colour);
    }
    // Soldiers lost since the map was filled: opening it judges the danger afresh.
    engine.assets().Find<ArmyDataHandler>("ArmyDataHandler")->container.list.resize(1);
    OpenMap();
    EXPECT_EQ(dynamic_cast<InfoPanel*>(island(0).defaultInfoPanel)->dangerLevel->color,
              InfoPanel{}.dangerColor);
}

TEST_F(BattleMapTest, ABeatenIslandIsCrossedAndIgnoresTheTapWhileAnOpenOneStartsTheBattle) {
    StartGame([this] { Enlist(1); });
    flags()[1] = true;
    EndBattle();  // a battle won on island 1
    OpenMap();

    EXPECT_TRUE(crossOf(1)->activeSelf());
    auto* beaten = dynamic_cast<InfoPanel*>(island(1).defaultInfoPanel);
    EXPECT_FALSE(beaten->infoObject->activeSelf());
    EXPECT_FALSE(island(1).button->Click());
    island(1).StartBattle();  // even a tap that reached it does nothing
    RunSeconds(1.0);
    EXPECT_EQ(island(1).circleImage->fillAmount, 0.0f);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(ui->IsOpen());

    EXPECT_FALSE(crossOf(0)->activeSelf());
    EXPECT_TRUE(island(0).button->Click());
    EXPECT_TRUE(island(0).button->Click());  // a second tap while the circle fills
    RunSeconds(island(0).animationDuration);
    EXPECT_EQ(island(0).circleImage->fillAmount, 1.0f);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(ui->IsOpen());
    RunSeconds(island(0).animationDuration);
    EXPECT_EQ(island(0).circleImage->fillAmount, 0.0f);
    EXPECT_EQ(island(0).circleImage->color.a, 1.0f);
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(BattleMapTest, BeatingTheLastIslandMovesTheMapOnClearsTheCrossesAndSaves) {
    StartGame();
    flags() = {true, true, true, false};
    engine.store().SetString("SnapShot", "");
    EndBattle();  // lost on the fourth
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(crossOf(i)->activeSelf(), i < 3) << i;
    EXPECT_EQ(SavedChapter(), "1");

    flags()[3] = true;
    engine.store().SetString("SnapShot", "");
    const int savesBefore = saves();
    EndBattle();
    // The battle's save and the chapter's are one.
    EXPECT_EQ(saves(), savesBefore + 1);
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 2);
    EXPECT_EQ(flags(), std::vector<bool>(4, false));
    EXPECT_EQ(map->currentChapterIndex(), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(crossOf(i)->activeSelf());
        EXPECT_EQ(island(i).islandInfo().enemyCount, 20 + i);
    }
    EXPECT_EQ(SavedChapter(), "2");
}

// The counter stops at the farthest chapter a save may hold: completing it plays it again, and
// the save made then loads as it is.
TEST_F(BattleMapTest, CompletingTheLastChapterASaveMayHoldPlaysItAgain) {
    StartGame([this] { chapters->chapterStatus.chapterNumber = content::kMostChapters; });
    flags() = {true, true, true, true};
    EndBattle();
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, content::kMostChapters);
    EXPECT_EQ(flags(), std::vector<bool>(4, false));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(island(i).button->interactable) << i;

    StartGame();
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, content::kMostChapters);
    EXPECT_TRUE(GameManager::Instance->dataManager->DamagedCopyKeys().empty());
}

// At a battle's end the raft's growth is the upgrade's to show: the map asks for it, and the
// level rises under the upgrade's clouds (there is no raft station in this scene to play it).
TEST_F(BattleMapTest, TheFirstChapterDoneRaisesTheRaftOnceAndARestartKeepsItsLevel) {
    StartGame();
    EXPECT_EQ(shipLevel(), 0);
    flags() = {true, true, true, true};
    EndBattle();
    EXPECT_EQ(upgradeSequences, 1);
    EXPECT_EQ(shipLevel(), 0);
    engine.assets().Var<int>(content::kShipLevelVariable, 0).SetValue(1);  // as the upgrade does

    flags() = {true, true, true, true};
    EndBattle();  // chapter 2 done: the raft is grown already
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 3);
    EXPECT_EQ(shipLevel(), 1);
    EXPECT_EQ(upgradeSequences, 1);

    // The level is not saved: the next scene takes it from the chapter.
    engine.assets().Var<int>(content::kShipLevelVariable, 0).SetValue(0);
    StartGame();
    EXPECT_EQ(shipLevel(), 1);
    EXPECT_EQ(island(0).currentShip()->gameObject().name(), "1");
}

TEST_F(BattleMapTest, ThePlacesStandWhereTheRaftLevelPutsThem) {
    const struct {
        int level;
        glm::vec2 first;  // place 0, x and z
        glm::vec2 last;   // place 3
    } cases[] = {{0, {-2.6f, 2.3f}, {2.6f, -1.1f}}, {1, {-3.1f, 2.4f}, {3.4f, -1.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A saved chapter past the first means a grown raft.
        if (map != nullptr) {
            chapters->chapterStatus.chapterNumber = c.level + 1;
            GameManager::Instance->Save();
        }
        StartGame();
        const glm::vec3 first = map->enemyUnitSpawnPoints[0]->position();
        const glm::vec3 last = map->enemyUnitSpawnPoints[3]->position();
        EXPECT_NEAR(first.x, c.first.x, 1e-4f);
        EXPECT_NEAR(first.z, c.first.y, 1e-4f);
        EXPECT_NEAR(last.x, c.last.x, 1e-4f);
        EXPECT_NEAR(last.z, c.last.y, 1e-4f);
        EXPECT_EQ(island(0).currentShip()->gameObject().name(), std::to_string(c.level));
    }
}

// The raft grows in the middle of a scene (the first chapter done): the map follows at once, with
// no new start: the places, the enemy ship, the islands' looks (a beaten one keeps its cross) and
// the raft's sail.
TEST_F(BattleMapTest, ARaftGrownDuringTheSceneMovesThePlacesAndChangesTheLooksAtOnce) {
    StartGame([this] { flags() = {true, false, false, false}; });
    auto* ship = engine.FindObjectOfType<EnemyShipSpawnPoint>();
    auto* raft = engine.FindObjectOfType<PlayerRaftInfoHandler>();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(raft, nullptr);
    ASSERT_NE(raft->level1Sail, nullptr);
    ASSERT_NE(raft->level2Sail, nullptr);
    EXPECT_TRUE(raft->level1Sail->activeSelf());
    EXPECT_FALSE(raft->level2Sail->activeSelf());
    const glm::vec3 shipBefore = ship->transform().position();

    engine.assets().Var<int>(content::kShipLevelVariable, 0).SetValue(1);
    RunFrames(1);
    const glm::vec3 first = map->enemyUnitSpawnPoints[0]->position();
    EXPECT_NEAR(first.x, -3.1f, 1e-4f);
    EXPECT_NEAR(first.z, 2.4f, 1e-4f);
    EXPECT_GT(glm::distance(ship->transform().position(), shipBefore), 0.05f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(island(i).currentShip(), nullptr);
        EXPECT_EQ(island(i).currentShip()->gameObject().name(), "1");
        EXPECT_EQ(crossOf(i)->activeSelf(), i == 0);
        EXPECT_EQ(island(i).crossObject, crossOf(i));
    }
    EXPECT_EQ(island(0).shipParent->childCount(), 2) << "the selection circle and one look";
    EXPECT_FALSE(raft->level1Sail->activeSelf());
    EXPECT_TRUE(raft->level2Sail->activeSelf());
}

TEST_F(BattleMapTest, APlaceOffsetIsTakenFromTheMapCentreWhateverTheDesignerPutItAt) {
    StartGame();
    platform::GameObject& object = engine.CreateObject("Place");
    object.transform().SetPosition({5.0f, 1.5f, 7.0f});
    auto& point = object.AddComponent<BattleMapSpawnPoint>();
    point.spawnOffsetData = {
        {},
        {SpawnOffsetData::HorizontalDirection::Left, 2.0f, SpawnOffsetData::VerticalDirection::Down, -3.0f}};
    point.Place(1);
    EXPECT_EQ(object.transform().position(), glm::vec3(-2.0f, 1.5f, -3.0f));
    point.Place(7);  // a level without offsets of its own takes the highest there is
    EXPECT_EQ(object.transform().position(), glm::vec3(-2.0f, 1.5f, -3.0f));
}

TEST_F(BattleMapTest, TheMapOpensOnItsChannelAndHidesItsPlacesHalfASecondAfterClosing) {
    StartGame();
    platform::GameObject& place = map->enemyUnitSpawnPoints[0]->gameObject();
    RunSeconds(BattleMapController::HideDelay);
    EXPECT_FALSE(place.activeSelf());
    EXPECT_FALSE(ui->IsOpen());

    engine.assets()
        .Find<CrewDataHandler>("CrewDataHandler")
        ->container.list.push_back(std::make_shared<BotCrewData>());
    Enlist(1);
    engine.assets().Chan<>(content::kOpenBattleMapChannel).Raise();
    EXPECT_TRUE(place.activeSelf());
    EXPECT_TRUE(ui->IsOpen());
    // The raft counts the hired hand and the player character.
    auto* raft = engine.Find(content::kPlayerRaft)->GetComponent<PlayerRaftInfoHandler>();
    EXPECT_EQ(raft->crewCountInfo->text, "2");
    RunSeconds(BattleUIHandler::FadeDuration);
    EXPECT_EQ(ui->gameObject().GetComponent<platform::FadeGroup>()->alpha, 1.0f);

    engine.assets().Chan<>(content::kCloseBattleMapChannel).Raise();
    RunSeconds(0.25);
    EXPECT_TRUE(place.activeSelf());
    // Opened again before the places went: they stay.
    engine.assets().Chan<>(content::kOpenBattleMapChannel).Raise();
    RunSeconds(1.0);
    EXPECT_TRUE(place.activeSelf());

    engine.assets().Chan<>(content::kCloseBattleMapChannel).Raise();
    RunSeconds(0.4);
    EXPECT_TRUE(place.activeSelf());
    RunSeconds(0.1);
    EXPECT_FALSE(place.activeSelf());
    EXPECT_EQ(ui->gameObject().GetComponent<platform::FadeGroup>()->alpha, 0.0f);
}

// Whoever raises the map's channel (the battle button, a debugging --raise), the map stays shut
// with nobody to sail with and while a battle is chosen or on.
TEST_F(BattleMapTest, TheMapStaysShutWithoutAnArmyAndDuringABattle) {
    StartGame();
    platform::Channel<>& open = engine.assets().Chan<>(content::kOpenBattleMapChannel);
    platform::GameObject& place = map->enemyUnitSpawnPoints[0]->gameObject();
    RunSeconds(BattleMapController::HideDelay);
    open.Raise();
    RunSeconds(BattleUIHandler::FadeDuration);
    EXPECT_FALSE(ui->IsOpen());
    EXPECT_FALSE(place.activeSelf());
    EXPECT_EQ(ui->gameObject().GetComponent<platform::FadeGroup>()->alpha, 0.0f);

    Enlist(1);
    BattleManager::Instance->isTargetSelected = true;
    open.Raise();
    EXPECT_FALSE(ui->IsOpen());
    BattleManager::Instance->isTargetSelected = false;
    open.Raise();
    EXPECT_TRUE(ui->IsOpen());
    EXPECT_TRUE(place.activeSelf());
}

TEST_F(BattleMapTest, ADamagedListOfFlagsNeitherBreaksTheMapNorFinishesTheChapter) {
    StartGame([this] { flags() = {true}; });
    EXPECT_TRUE(crossOf(0)->activeSelf());
    EXPECT_FALSE(crossOf(1)->activeSelf());
    EndBattle();
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 1);
}

TEST_F(BattleMapTest, PastTheLastChapterTheLastOneIsShownAgain) {
    StartGame([this] { chapters->chapterStatus.chapterNumber = 3; });
    flags() = {true, true, true, true};
    EndBattle();
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 4);
    EXPECT_EQ(island(2).islandInfo().enemyCount, 32);
    EXPECT_TRUE(island(2).button->interactable);
}

// A game that ended between the win over a chapter's last island and the battle's end saved four
// beaten islands: with nothing left to tap, the next start must move the chapter on.
TEST_F(BattleMapTest, AStartWithEveryIslandBeatenMovesTheChapterOn) {
    StartGame([this] { flags() = {true, true, true, true}; });
    EXPECT_EQ(chapters->chapterStatus.chapterNumber, 2);
    EXPECT_EQ(flags(), std::vector<bool>(4, false));
    EXPECT_EQ(shipLevel(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(crossOf(i)->activeSelf()) << i;
}

}  // namespace
