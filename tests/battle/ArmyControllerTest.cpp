#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/ITargetDetector.h"
#include "battle/SoldierController.h"
#include "battle/SoldierFormation.h"
#include "characters/CharacterHealth.h"
#include "content/PlayerTemplate.h"
#include "content/SoldierTemplates.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "platform/Handle.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/Transform.h"
#include "platform/WalkableSurface.h"
#include "support/TestWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;
using platform::GameObject;

float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

float Yaw(const platform::Transform& transform) {
    return platform::ToEulerDegrees(transform.rotation()).y;
}

// The difference of two headings, in degrees from 0 to 180.
float YawApart(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// Stands in for the combat's detector: the formation leaves a soldier with a target alone.
class FixedTarget final : public platform::Component, public ITargetDetector {
public:
    platform::GameObject* target = nullptr;
    platform::GameObject* Target() const override { return target; }
};

// A flat field with the real soldier templates, the army records and a roster of four stands in
// a row, the army's spawn point well behind them.
class ArmyControllerTest : public testing_support::TestWorld {
protected:
    static constexpr int kCapacity = 4;
    static constexpr glm::vec3 kSpawn{0.0f, 0.0f, -8.0f};

    platform::Variable<int> archerCount{"archerCount", 0};
    platform::Variable<int> warriorCount{"warriorCount", 0};
    ArmyDataHandler records{"ArmyDataHandler"};
    ArmyController* army = nullptr;
    std::vector<bool> fullEvents;
    platform::Subscription fullSubscription;

    void SetUp() override {
        content::RegisterSoldiers(engine);
        GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Ground,
                                                   glm::vec3(60.0f, 1.0f, 60.0f));
        engine.System<platform::WalkableSurface>().Build();

        records.archerCount = platform::ValueRef<int>(archerCount);
        records.warriorCount = platform::ValueRef<int>(warriorCount);
        GameObject& holder = engine.CreateObject("Army");
        army = &holder.AddComponent<ArmyController>();
        army->dataHandler = &records;
        GameObject& spawn = engine.CreateObject("Spawn");
        spawn.transform().SetPosition(kSpawn);
        army->spawnPosition = &spawn.transform();
        for (int i = 0; i < kCapacity; ++i) {
            GameObject& stand = engine.CreateObject("Stand " + std::to_string(i));
            stand.transform().SetPosition(StandAt(i));
            army->standPositions.push_back(&stand.transform());
        }
        army->isArmyFullEvent = &engine.assets().Chan<bool>(content::kArmyFullChannel);
        fullSubscription =
            army->isArmyFullEvent->Subscribe([this](const bool& full) { fullEvents.push_back(full); });
    }

    static glm::vec3 StandAt(int i) { return {-6.0f + 4.0f * static_cast<float>(i), 0.0f, 6.0f}; }

    // As a generator recruits: the army records build the soldier, the generator puts it down and
    // hands it to the army.
    SoldierController* Recruit(const std::string& type, const glm::vec3& at = {0.0f, 0.0f, -4.0f}) {
        GameObject* object = records.CreateSoldier(type);
        if (object == nullptr) return nullptr;
        object->transform().SetPosition(at);
        auto* soldier = object->GetComponent<SoldierController>();
        soldier->army = army;
        soldier->OnSpawn();
        return soldier;
    }

    // The saved soldiers of a restart: records, objects, then the army's start-up.
    void Restore(const std::vector<std::string>& types) {
        for (std::size_t i = 0; i < types.size(); ++i) {
            auto record = std::make_shared<SoldierData>();
            record->index = static_cast<int>(i);
            record->type = types[i];
            records.container.list.push_back(record);
        }
        records.Init();
        for (const auto& record : records.container.list)
            record->View->GetComponent<SoldierController>()->army = army;
        army->Init();
    }

    SoldierController& Soldier(int index) {
        return *army->soldiers.at(static_cast<std::size_t>(index))->View->GetComponent<SoldierController>();
    }
    static void Kill(SoldierController& soldier, int health = 0) {
        soldier.GetComponent<CharacterHealth>()->health.SetValue(health);
    }
    void ExpectRosterIsTheSavedList() {
        ASSERT_EQ(army->soldiers.size(), records.container.list.size());
        for (std::size_t k = 0; k < army->soldiers.size(); ++k) {
            EXPECT_EQ(army->soldiers[k], records.container.list[k]);
            EXPECT_EQ(army->soldiers[k]->index, static_cast<int>(k));
            EXPECT_EQ(army->soldiers[k]->View->GetComponent<SoldierController>()->data, army->soldiers[k]);
        }
    }
};

TEST_F(ArmyControllerTest, RanksCloseUpAfterADeathAndTheNextRecruitTakesTheNextStand) {
    std::vector<platform::Handle<GameObject>> objects;
    for (const char* type : {"Warrior", "Archer", "Warrior"})
        objects.emplace_back(&Recruit(type)->gameObject());
    RunSeconds(8.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(Planar(Soldier(i).transform().position(), StandAt(i)), 0.3f) << i;
    ExpectRosterIsTheSavedList();
    EXPECT_EQ(warriorCount.value(), 2);

    // The battle puts them straight onto the enemy island.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 there{15.0f + 2.0f * static_cast<float>(i), 0.0f, 15.0f};
        Soldier(i).OnBattleStarted(there);
        EXPECT_LT(Planar(Soldier(i).transform().position(), there), 0.05f) << i;
    }

    // The first one falls: it leaves the army and the saved list at once, its body two seconds later.
    Kill(Soldier(0));
    RunFrames(1);
    ExpectRosterIsTheSavedList();
    EXPECT_EQ(army->soldiers.size(), 2u);
    EXPECT_EQ(army->soldiers[0]->type, "Archer");
    EXPECT_EQ(warriorCount.value(), 1);
    EXPECT_EQ(archerCount.value(), 1);
    RunSeconds(1.5);
    EXPECT_TRUE(objects[0]);
    RunSeconds(0.6);
    EXPECT_FALSE(objects[0]);

    // After the battle the survivors reappear at the spawn point and close ranks.
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    RunSeconds(0.9);
    EXPECT_LT(Planar(objects[1]->transform().position(), {17.0f, 0.0f, 15.0f}), 0.3f);
    RunSeconds(0.2);
    EXPECT_LT(Planar(objects[1]->transform().position(), kSpawn), 1.0f);
    RunSeconds(8.0);
    EXPECT_LT(Planar(objects[1]->transform().position(), StandAt(0)), 0.3f);
    EXPECT_LT(Planar(objects[2]->transform().position(), StandAt(1)), 0.3f);

    SoldierController* newcomer = Recruit("Archer");
    EXPECT_EQ(newcomer->data->index, 2);
    RunSeconds(8.0);
    EXPECT_LT(Planar(newcomer->transform().position(), StandAt(2)), 0.3f);
    ExpectRosterIsTheSavedList();
}

TEST_F(ArmyControllerTest, TheFullEventComesOnceAtCapacityAndOnceOnADeathInAFullArmy) {
    for (int i = 0; i < kCapacity - 1; ++i)
        Recruit("Warrior");
    EXPECT_TRUE(fullEvents.empty());
    EXPECT_FALSE(army->ArmyIsFull());
    Recruit("Archer");
    EXPECT_EQ(fullEvents, std::vector<bool>{true});
    EXPECT_TRUE(army->ArmyIsFull());
    EXPECT_TRUE(army->IsArmyFull());
    RunFrames(1);

    Kill(Soldier(2));
    EXPECT_EQ(fullEvents, (std::vector<bool>{true, false}));
    EXPECT_FALSE(army->ArmyIsFull());
    // Not full any more: another death says nothing.
    Kill(Soldier(0));
    EXPECT_EQ(fullEvents, (std::vector<bool>{true, false}));
    Recruit("Warrior");
    EXPECT_EQ(fullEvents, (std::vector<bool>{true, false}));
    Recruit("Warrior");
    EXPECT_EQ(fullEvents, (std::vector<bool>{true, false, true}));
    ExpectRosterIsTheSavedList();
}

TEST_F(ArmyControllerTest, AFullSavedArmyIsFullFromTheStart) {
    Restore({"Warrior", "Archer", "Archer", "Warrior"});
    EXPECT_EQ(fullEvents, std::vector<bool>{true});
    EXPECT_TRUE(army->ArmyIsFull());
    EXPECT_EQ(archerCount.value(), 2);
    ExpectRosterIsTheSavedList();
}

TEST_F(ArmyControllerTest, RestoredSoldiersFaceTheirStandHeadingRecruitsKeepTheirOwn) {
    Restore({"Archer"});
    // Restored soldiers start from the spawn point.
    EXPECT_LT(Planar(Soldier(0).transform().position(), kSpawn), 0.3f);
    // The recruit walks from the far left to stand 1, so it arrives heading right and forward.
    SoldierController* recruit = Recruit("Warrior", {-20.0f, 0.0f, -10.0f});
    const glm::vec3 way = StandAt(1) - glm::vec3(-20.0f, 0.0f, -10.0f);
    const float walkedYaw = glm::degrees(std::atan2(way.x, way.z));
    RunSeconds(10.0);

    SoldierController& restored = Soldier(0);
    EXPECT_LT(Planar(restored.transform().position(), StandAt(0)), 0.3f);
    EXPECT_LT(YawApart(Yaw(restored.transform()), SoldierController::kStandYaw), 1.0f)
        << Yaw(restored.transform());
    const glm::vec3 up = restored.transform().up();
    EXPECT_GT(up.y, 0.999f);  // the turn keeps it upright
    EXPECT_LT(Planar(recruit->transform().position(), StandAt(1)), 0.3f);
    EXPECT_LT(YawApart(Yaw(recruit->transform()), walkedYaw), 15.0f) << Yaw(recruit->transform());
}

TEST_F(ArmyControllerTest, ASecondOrderWhileWalkingWaitsForTheFirstWalkToEnd) {
    SoldierController* soldier = Recruit("Warrior", {0.0f, 0.0f, -20.0f});
    RunSeconds(1.0);
    ASSERT_TRUE(soldier->agent->hasPath());
    const glm::vec3 next{20.0f, 0.0f, 6.0f};
    soldier->StartRoutine(soldier->MoveToPositionRoutine(next));
    // Still on its way to the stand, not turned off towards the new place.
    bool reachedStand = false;
    for (int frame = 0; frame < 60 * 10 && !reachedStand; ++frame) {
        EXPECT_LT(Planar(soldier->agent->destination(), StandAt(0)), 0.3f);
        RunFrames(1);
        reachedStand = Planar(soldier->transform().position(), StandAt(0)) < 0.3f;
    }
    EXPECT_TRUE(reachedStand);
    RunSeconds(10.0);
    EXPECT_LT(Planar(soldier->transform().position(), next), 0.3f);
    EXPECT_EQ(soldier->animator->GetFloat(content::kSpeedParameter), 0.0f);
}

TEST_F(ArmyControllerTest, ABattleStartedDuringTheWalkHomeKeepsTheSoldierOnTheIsland) {
    Restore({"Warrior"});
    SoldierController& restored = Soldier(0);
    SoldierController* recruit = Recruit("Archer", {0.0f, 0.0f, -20.0f});
    recruit->StartRoutine(recruit->MoveToPositionRoutine({-20.0f, 0.0f, 0.0f}));
    RunSeconds(0.5);
    const glm::vec3 island{20.0f, 0.0f, 20.0f};
    restored.OnBattleStarted(island);
    recruit->OnBattleStarted(island + glm::vec3(2.0f, 0.0f, 0.0f));
    RunSeconds(10.0);
    EXPECT_LT(Planar(restored.transform().position(), island), 0.3f);
    EXPECT_LT(Planar(recruit->transform().position(), island + glm::vec3(2.0f, 0.0f, 0.0f)), 0.3f);
}

// A battle that starts within the second after the last one ended: the walk home that the end
// scheduled must not pull the soldier off the island, and it stands rather than runs on the spot.
TEST_F(ArmyControllerTest, ABattleStartedRightAfterTheLastOneEndedKeepsTheSoldierThere) {
    SoldierController* soldier = Recruit("Warrior", {0.0f, 0.0f, -20.0f});
    RunSeconds(0.5);
    soldier->OnBattleEnded();
    RunSeconds(0.5);
    const glm::vec3 island{20.0f, 0.0f, 20.0f};
    soldier->OnBattleStarted(island);
    RunSeconds(3.0);
    EXPECT_LT(Planar(soldier->transform().position(), island), 0.3f);
    ASSERT_NE(soldier->animator, nullptr);
    EXPECT_EQ(soldier->animator->GetFloat("speed"), 0.0f);
}

// A soldier that fell just before the battle ended still lies on the island when the others are
// sent home: its body stays where it fell and it does not come back into the army.
TEST_F(ArmyControllerTest, ASoldierWhoseBodyStillLiesThereWhenTheBattleEndsStaysWhereItFell) {
    SoldierController* fallen = Recruit("Warrior");
    SoldierController* living = Recruit("Archer");
    RunFrames(1);
    const glm::vec3 island{20.0f, 0.0f, 20.0f};
    fallen->OnBattleStarted(island);
    living->OnBattleStarted(island + glm::vec3(2.0f, 0.0f, 0.0f));
    RunFrames(1);
    const platform::Handle<GameObject> body(fallen->gameObject());
    Kill(*fallen);
    fallen->OnBattleEnded();
    living->OnBattleEnded();
    RunSeconds(SoldierController::kReturnDelay + 0.2);
    ASSERT_TRUE(body) << "the body lies there for a while";
    EXPECT_LT(Planar(fallen->transform().position(), island), 0.3f);
    EXPECT_GT(Planar(living->transform().position(), island), 5.0f) << "the living went home";
    ASSERT_EQ(army->soldiers.size(), 1u);
    EXPECT_EQ(army->soldiers[0]->type, "Archer");
    EXPECT_EQ(warriorCount.value(), 0);
    ExpectRosterIsTheSavedList();
    RunSeconds(SoldierController::kDestroyDelay);
    EXPECT_FALSE(body);
    EXPECT_EQ(army->soldiers.size(), 1u);
}

// Handing the same recruit over twice must not save it twice (a ghost at the next start).
TEST_F(ArmyControllerTest, ARecruitHandedOverTwiceJoinsOnce) {
    SoldierController* soldier = Recruit("Warrior");
    soldier->OnSpawn();
    RunFrames(1);
    EXPECT_EQ(army->soldiers.size(), 1u);
    EXPECT_EQ(warriorCount.value(), 1);
    ExpectRosterIsTheSavedList();
}

// Health can go on falling after the first blow that kills; the second report must not take a
// comrade (who by then has the dead soldier's old index) out of the army.
TEST_F(ArmyControllerTest, ADeathIsCountedOnceAndStrangersAreNotRemoved) {
    for (const char* type : {"Warrior", "Archer", "Warrior"})
        Recruit(type);
    RunFrames(1);
    SoldierController& first = Soldier(0);
    Kill(first);
    Kill(first, -25);
    EXPECT_EQ(army->soldiers.size(), 2u);
    EXPECT_EQ(warriorCount.value(), 1);
    EXPECT_EQ(archerCount.value(), 1);

    auto stranger = std::make_shared<SoldierData>();
    stranger->type = "Archer";
    for (const int index : {1, 2, 7, -1}) {
        stranger->index = index;
        army->RemoveSoldierFromArmy(stranger);
    }
    EXPECT_EQ(army->soldiers.size(), 2u);
    EXPECT_EQ(archerCount.value(), 1);
    ExpectRosterIsTheSavedList();
}

// The generators stop at full; a recruit that comes anyway is not kept outside the saved army.
TEST_F(ArmyControllerTest, ARecruitForAFullArmyIsSentAway) {
    for (int i = 0; i < kCapacity; ++i)
        Recruit("Warrior");
    const platform::Handle<GameObject> extra(&Recruit("Archer")->gameObject());
    EXPECT_EQ(army->soldiers.size(), static_cast<std::size_t>(kCapacity));
    EXPECT_EQ(archerCount.value(), 0);
    RunFrames(1);
    EXPECT_FALSE(extra);
    ExpectRosterIsTheSavedList();
}

TEST_F(ArmyControllerTest, InBattleAnIdleSoldierKeepsToItsFormationSlot) {
    GameObject& battleObject = engine.CreateObject("BattleManager");
    auto& battle = battleObject.AddComponent<BattleManager>();
    GameObject& formation = engine.CreateObject("Formation", &battleObject.transform());
    formation.transform().SetPosition({10.0f, 0.0f, -10.0f});
    formation.transform().SetRotation(platform::EulerDegrees({0.0f, 90.0f, 0.0f}));
    battle.formation = &formation.transform();
    for (int i = 0; i < kCapacity; ++i) {
        GameObject& slot = engine.CreateObject("Slot", &formation.transform());
        slot.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
    }
    Recruit("Warrior");
    SoldierController* second = Recruit("Archer");
    auto& detector = second->gameObject().AddComponent<FixedTarget>();
    detector.target = &battleObject;
    RunSeconds(8.0);
    const glm::vec3 stand = second->transform().position();

    platform::Variable<bool>& battleMode = engine.assets().Var<bool>(content::kBattleModeVariable);
    battleMode.SetValue(true);
    RunSeconds(8.0);
    SoldierController& first = Soldier(0);
    const glm::vec3 slot0 = formation.transform().GetChild(0)->position();
    EXPECT_LT(Planar(first.transform().position(), slot0), 0.3f);
    EXPECT_LT(YawApart(Yaw(first.transform()), 90.0f), 1.0f);
    EXPECT_EQ(first.animator->GetFloat(content::kSpeedParameter), 0.0f);
    // The one with a target is the combat's business.
    EXPECT_LT(Planar(second->transform().position(), stand), 0.1f);

    detector.target = nullptr;
    RunSeconds(8.0);
    EXPECT_LT(Planar(second->transform().position(), formation.transform().GetChild(1)->position()), 0.3f);
    battleMode.SetValue(false);
}

// More soldiers than slots: the spare ones stand in the block of slots again, behind its last
// row by the slots' spacing, and each keeps to a place of its own.
TEST_F(ArmyControllerTest, SoldiersBeyondTheSlotsStandInRowsBehindTheLast) {
    GameObject& battleObject = engine.CreateObject("BattleManager");
    auto& battle = battleObject.AddComponent<BattleManager>();
    GameObject& formation = engine.CreateObject("Formation", &battleObject.transform());
    formation.transform().SetPosition({10.0f, 0.0f, -10.0f});
    formation.transform().SetRotation(platform::EulerDegrees({0.0f, 90.0f, 0.0f}));
    battle.formation = &formation.transform();
    // A row of two and one behind it: 2 m deep, 2 m apart.
    for (const glm::vec3& at : {glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -2.0f)}) {
        GameObject& slot = engine.CreateObject("Slot", &formation.transform());
        slot.transform().SetLocalPosition(at);
    }
    // Index by index, in the formation's own frame; the block repeats 4 m further back each time.
    const glm::vec3 places[] = {{0.0f, 0.0f, 0.0f},  {2.0f, 0.0f, 0.0f},  {0.0f, 0.0f, -2.0f},
                                {0.0f, 0.0f, -4.0f}, {2.0f, 0.0f, -4.0f}, {0.0f, 0.0f, -6.0f},
                                {0.0f, 0.0f, -8.0f}, {2.0f, 0.0f, -8.0f}};
    const auto place = [&](int index) {
        return formation.transform().TransformPoint(places[static_cast<std::size_t>(index)]);
    };
    for (int i = 0; i < static_cast<int>(std::size(places)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(glm::distance(battle.FormationSlotPosition(i), place(i)), 1e-4f);
        EXPECT_LT(YawApart(platform::ToEulerDegrees(battle.FormationSlotRotation(i)).y, 90.0f), 1e-3f);
    }

    for (int i = 0; i < kCapacity; ++i)
        Recruit("Warrior");
    RunSeconds(10.0);
    platform::Variable<bool>& battleMode = engine.assets().Var<bool>(content::kBattleModeVariable);
    battleMode.SetValue(true);
    RunSeconds(10.0);
    for (int i = 0; i < kCapacity; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(Planar(Soldier(i).transform().position(), place(i)), 0.3f);
    }
    battleMode.SetValue(false);
}

}  // namespace
