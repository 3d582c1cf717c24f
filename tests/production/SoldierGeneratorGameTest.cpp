#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/PlayerTemplate.h"
#include "core/ArmyDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/GameManager.h"
#include "core/GeneratorDataHandler.h"
#include "core/IslandSlots.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "production/DummyController.h"
#include "production/SoldierGenerator.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;

float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The real "Game" scene with the real content: the warrior station on its slot (and two stores, so
// the barrier on the way is gone), the real army
// and soldiers, and the scene's own player put into the station's zone and taken out again.
class SoldierGeneratorGameTest : public testing_support::GameWorld {
protected:
    static constexpr int kWarriorSlot = 15;
    static constexpr int kStoreSlots[] = {5, 9};
    static constexpr glm::vec3 kAway{0.0f, 0.0f, -20.0f};

    OwnerController* player = nullptr;
    Production::SoldierGenerator* generator = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        ASSERT_NE(creation, nullptr);
        ASSERT_TRUE(creation->CreateData("WarriorGenerator", kWarriorSlot));
        // The stores that lift the barrier between the back of the island and the army's stands.
        for (const int slot : kStoreSlots)
            ASSERT_TRUE(creation->CreateData("Store", slot));
        Find();
    }
    void Find() {
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        ASSERT_NE(slots, nullptr);
        generator =
            slots->Slot(kWarriorSlot)->gameObject().GetComponentInChildren<Production::SoldierGenerator>();
        player = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(generator, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void Enter() {
        const auto* zone = generator->GetComponent<platform::BoxCollider>();
        player->transform().SetPosition(generator->transform().TransformPoint(zone->center()));
    }
    void Leave() { player->transform().SetPosition(kAway); }

    ArmyDataHandler& records() { return *engine.assets().Find<ArmyDataHandler>("ArmyDataHandler"); }
    ArmyController& army() { return *dynamic_cast<ArmyController*>(GameManager::Instance->armyController); }
    platform::Variable<int>& gold() { return engine.assets().Var<int>(content::kGoldAmountVariable); }
    int Warriors() { return engine.assets().Var<int>("warriorCount").value(); }
    int Paid() const { return generator->data->paidGoldAmount; }
    std::string Sign() const { return generator->goldText->text; }
    // Soldiers recruited the way the station does it, without paying.
    void Recruit(const std::string& type, int count) {
        for (int i = 0; i < count; ++i) {
            platform::GameObject* soldier = records().CreateSoldier(type);
            ASSERT_NE(soldier, nullptr);
            soldier->GetComponent<SoldierController>()->OnSpawn();
        }
    }
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }
};

// Each recruit is 5 gold dearer than the one before, joins the army and walks to its stand.
TEST_F(SoldierGeneratorGameTest, RecruitsJoinTheArmyAtRisingPricesAndWalkToTheirStands) {
    gold().SetValue(200);
    RunSeconds(1.5);
    EXPECT_EQ(Sign(), "20");
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Warriors() == 3; }, 30.0)) << Warriors() << " warriors";
    EXPECT_EQ(generator->_goldNeed, 35);
    Leave();
    RunSeconds(30.0);
    EXPECT_EQ(gold().value(), 200 - 20 - 25 - 30 - Paid());
    ASSERT_EQ(army().soldiers.size(), 3u);
    for (const auto& soldier : army().soldiers) {
        EXPECT_EQ(soldier->type, "Warrior");
        EXPECT_LT(Planar(soldier->View->transform().position(), army().GetStandPosition(soldier->index)),
                  0.3f)
            << soldier->index;
    }
    EXPECT_EQ(Sign(), std::to_string(35 - Paid()));
}

// The station stands still while the army is full and comes back to life when a place frees.
TEST_F(SoldierGeneratorGameTest, AFullArmyStopsTheStationUntilASoldierLeaves) {
    const int capacity = static_cast<int>(army().standPositions.size());
    Recruit("Archer", capacity - 1);
    gold().SetValue(100);
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Warriors() == 1; }, 10.0));
    EXPECT_TRUE(army().ArmyIsFull());
    EXPECT_FALSE(generator->IsRunning());
    const int left = gold().value();
    RunSeconds(5.0);
    EXPECT_EQ(gold().value(), left) << "a full army takes no recruit's gold";
    EXPECT_EQ(static_cast<int>(army().soldiers.size()), capacity);

    army().RemoveSoldierFromArmy(army().soldiers.front());
    EXPECT_TRUE(generator->IsRunning());
    EXPECT_TRUE(generator->dummyController->IsShown());
    ASSERT_TRUE(RunUntil([this] { return Warriors() == 2; }, 10.0));
    EXPECT_EQ(left - gold().value(), 25 + Paid());
}

// What was paid toward a recruit is saved; after a restart the sign asks only for the rest.
TEST_F(SoldierGeneratorGameTest, AHalfPaidRecruitSurvivesARestart) {
    gold().SetValue(12);
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return gold().value() == 0; }, 30.0));
    Leave();
    RunSeconds(0.5);
    EXPECT_EQ(Paid(), 12);
    GameManager::Instance->Save();

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    Find();
    EXPECT_EQ(Paid(), 12);
    EXPECT_EQ(Sign(), "8");
    gold().SetValue(8);
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Warriors() == 1; }, 20.0));
    EXPECT_EQ(gold().value(), 0);
}

// Gold paid before a battle that lost nobody is still owed for after a restart.
TEST_F(SoldierGeneratorGameTest, GoldPaidBeforeABattleSurvivesARestart) {
    gold().SetValue(10);
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return gold().value() == 0; }, 30.0));
    Leave();
    RunSeconds(0.5);
    engine.assets().Chan<>("battleEndedEvent").Raise();
    EXPECT_EQ(Sign(), "10");
    GameManager::Instance->Save();

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    Find();
    EXPECT_EQ(Sign(), "10");
    gold().SetValue(10);
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Warriors() == 1; }, 30.0));
    EXPECT_EQ(gold().value(), 0);
}

// A restart with a full army: the station stays idle and hidden, and takes no coin, until a
// soldier leaves; then the figure comes for what is left to pay.
TEST_F(SoldierGeneratorGameTest, ARestartWithAFullArmy) {
    Recruit("Archer", static_cast<int>(army().standPositions.size()));
    generator->data->paidGoldAmount = 7;
    RunFrames(1);
    GameManager::Instance->Save();

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    Find();
    ASSERT_TRUE(army().ArmyIsFull());
    gold().SetValue(100);
    Enter();
    RunSeconds(3.0);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_FALSE(generator->dummyController->IsShown());
    EXPECT_EQ(generator->dummyController->hireCanvas->alpha, 0.0f);
    EXPECT_EQ(gold().value(), 100);
    EXPECT_EQ(Paid(), 7);

    Leave();
    army().RemoveSoldierFromArmy(army().soldiers.front());
    EXPECT_TRUE(generator->IsRunning());
    EXPECT_TRUE(generator->dummyController->IsShown());
    EXPECT_EQ(Sign(), "13");
}

}  // namespace
