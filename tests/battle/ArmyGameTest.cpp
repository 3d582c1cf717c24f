/*
 * Plays the real game scene from recruiting to restart, checking that soldiers join the army, walk
 * to their stands and come back in the same order after a reload. The fixture loads the scene,
 * Recruit makes soldiers through the army records, and the tests compare the roster, those records
 * and the saved text with each other. The army is looked up again at each call because a reload
 * builds the scene anew, so no reference to it should be kept across one.
 */
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/SoldierController.h"
#include "content/GameScene.h"
#include "content/SoldierTemplates.h"
#include "core/ArmyDataHandler.h"
#include "core/DataManager.h"
#include "core/GameManager.h"
#include "platform/Json.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Transform.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;

// Height is left out, so (0, 5, 0) and (3, 0, 4) are 5 apart.
float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The real "Game" scene on the shipped island: soldiers recruited as a generator does, by the
// army records and OnSpawn, next to the player's start.
class ArmyGameTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // check the scene would be loaded into a half-built world.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);  // the walkable surface is built on the first frame
    }

    ArmyDataHandler& records() { return *engine.assets().Find<ArmyDataHandler>("ArmyDataHandler"); }
    ArmyController& army() {
        auto* roster = dynamic_cast<ArmyController*>(GameManager::Instance->armyController);
        EXPECT_NE(roster, nullptr);
        return *roster;
    }
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }
    // The army's entry is JSON text held as a string inside the snapshot's own JSON, so the result
    // can be compared character by character.
    std::string SavedArmyText() {
        const auto snapshot =
            platform::Json::parse(store().GetString(DataManagement::DataManager::SnapshotKey));
        return snapshot.at("Data").at("ArmyDataHandler").get<std::string>();
    }
    void Recruit(const std::string& type) {
        platform::GameObject* soldier = records().CreateSoldier(type);
        ASSERT_NE(soldier, nullptr) << type;
        // The position has to be set before OnSpawn, which enters the soldier in the army and
        // starts its walk from where it is.
        soldier->transform().SetPosition({6.0f, 0.0f, -20.0f});
        soldier->GetComponent<SoldierController>()->OnSpawn();
    }
    // Every soldier of the roster at its stand.
    void ExpectAtTheirStands() {
        // An empty roster passes this loop, so a test has to check the number of soldiers
        // separately.
        for (const auto& record : army().soldiers) {
            ASSERT_TRUE(record->View);
            EXPECT_LT(Planar(record->View->transform().position(), army().GetStandPosition(record->index)),
                      0.3f)
                << record->index;
        }
    }
};

TEST_F(ArmyGameTest, TheSceneHasAnArmyWithAStandPerPlaceAndAFormationSlotForEach) {
    ArmyController& roster = army();
    EXPECT_EQ(roster.dataHandler, &records());
    EXPECT_GE(roster.standPositions.size(), 8u);
    ASSERT_NE(BattleManager::Instance, nullptr);
    ASSERT_NE(BattleManager::Instance->formation, nullptr);
    // With at least one slot per stand, even a full army needs no extra rows behind the formation.
    EXPECT_GE(BattleManager::Instance->formation->childCount(),
              static_cast<int>(roster.standPositions.size()));
    EXPECT_NE(BattleManager::Instance->owner, nullptr);
    EXPECT_TRUE(roster.soldiers.empty());
}

// The generators read the flag, so a restart with every stand taken must find it set without a
// soldier coming or going.
TEST_F(ArmyGameTest, AGameStartedWithAFullSavedArmyIsFull) {
    const int capacity = static_cast<int>(army().standPositions.size());
    for (int i = 0; i < capacity; ++i)
        Recruit(i % 3 == 0 ? "Archer" : "Warrior");
    EXPECT_TRUE(army().ArmyIsFull());
    RunSeconds(1.0);

    std::vector<bool> fullEvents;
    // Subscribing after the last recruit keeps that recruit's own full event out of the list, so
    // what is recorded comes from the reload.
    const platform::Subscription listening =
        engine.assets().Chan<bool>(content::kArmyFullChannel).Subscribe([&](const bool& full) {
            fullEvents.push_back(full);
        });
    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(1);
    EXPECT_EQ(fullEvents, std::vector<bool>{true});
    EXPECT_TRUE(army().ArmyIsFull());
    EXPECT_EQ(static_cast<int>(records().container.list.size()), capacity);
}

TEST_F(ArmyGameTest, RecruitsWalkToTheirStandsAndARestartBringsBackTheSameArmy) {
    const std::vector<std::string> types{"Warrior", "Archer", "Warrior", "Archer", "Archer"};
    for (const std::string& type : types)
        Recruit(type);
    RunSeconds(20.0);
    ExpectAtTheirStands();
    EXPECT_EQ(engine.assets().Var<int>("warriorCount").value(), 2);
    EXPECT_EQ(engine.assets().Var<int>("archerCount").value(), 3);

    // SavedArmyText reads the stored snapshot, so the save has to come first.
    GameManager::Instance->Save();
    const std::string saved = SavedArmyText();
    EXPECT_EQ(
        saved,
        R"({"list":[{"index":0,"type":"Warrior"},{"index":1,"type":"Archer"},{"index":2,"type":"Warrior"},)"
        R"({"index":3,"type":"Archer"},{"index":4,"type":"Archer"}]})");

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(1);
    ASSERT_EQ(army().soldiers.size(), types.size());
    EXPECT_EQ(records().GetSaveData(), saved);
    EXPECT_EQ(engine.assets().Var<int>("warriorCount").value(), 2);
    EXPECT_EQ(engine.assets().Var<int>("archerCount").value(), 3);
    // They start from the army's spawn point and walk (not jump) back to the same stands.
    const glm::vec3 spawn = army().SpawnPoint();
    for (const auto& record : army().soldiers) {
        ASSERT_TRUE(record->View);
        EXPECT_LT(Planar(record->View->transform().position(), spawn), 0.5f) << record->index;
        // This gives the next check its meaning: a soldier that had jumped to its stand would be
        // over 2 m from the spawn point and fail the 1.5 m limit.
        ASSERT_GT(Planar(army().GetStandPosition(record->index), spawn), 2.0f) << record->index;
    }
    RunSeconds(0.3);
    for (const auto& record : army().soldiers) {
        auto* soldier = record->View->GetComponent<SoldierController>();
        EXPECT_LT(Planar(soldier->transform().position(), spawn), 1.5f) << record->index;
        ASSERT_NE(soldier->animator, nullptr);
        // The speed parameter is 1 while walking and 0 when standing, so this shows the walk has
        // begun.
        EXPECT_EQ(soldier->animator->GetFloat("speed"), 1.0f) << record->index;
    }
    RunSeconds(20.0);
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(army().soldiers[i]->type, types[i]);
        EXPECT_EQ(army().soldiers[i]->View->GetComponent<SoldierController>()->data, army().soldiers[i]);
    }
    ExpectAtTheirStands();
    // The elements are shared pointers, so equality means the very same record objects in the same
    // order, not just equal contents.
    EXPECT_EQ(records().container.list, army().soldiers);
}

}  // namespace
