/*
 * Exercises fighting units assembled by hand: choosing a target, striking or shooting it, dying,
 * refilling and being removed. The fixture owns a battle manager, its current island, and the
 * battle mode and start channel that the detectors are wired to. A battle starts in a set order:
 * the island collects its enemies, a frame passes, the mode goes on, the start is raised. Attacks
 * are stepped by hand too, with OnHitTrigger naming the target and OnAttack landing the blow or
 * loosing the arrow. Timers run on simulated frames and are checked just before and just after
 * they are due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/Archer.h"
#include "battle/AttackController.h"
#include "battle/BattleManager.h"
#include "battle/CombatReactors.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/EnemyTargetDetector.h"
#include "battle/HealthController.h"
#include "battle/MeleeStrike.h"
#include "battle/PlayerAttackController.h"
#include "battle/PlayerAttackHandler.h"
#include "battle/PlayerTargetDetector.h"
#include "battle/Projectile.h"
#include "battle/Warrior.h"
#include "characters/CharacterHealth.h"
#include "characters/OwnerController.h"
#include "characters/PlayerMovementController.h"
#include "core/ArmyDataHandler.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;

// Units put together by hand: a battle manager with an enemy island, enemies on it, and one
// soldier of the player's side with a detector.
class CombatTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        GameObject& manager = engine.CreateObject("BattleManager");
        battle = &manager.AddComponent<BattleManager>();
        NewIsland();
    }

    // Gives the manager a fresh island. Enemies of an earlier case may stay in the engine, but on
    // an island the manager no longer points at, which keeps them out of the next case's choice.
    void NewIsland() {
        GameObject& islandObject = engine.CreateObject("EnemyIsland");
        island = &islandObject.AddComponent<EnemyIslandController>();
        battle->EnemyIsland = island;
    }

    // A unit with its own health and its refill, standing at `position`; nothing removes it.
    GameObject& Unit(const glm::vec3& position, int health = 100) {
        // The parent is the link to the island: CollectEnemies has nothing else here by which to
        // find the enemies that belong to it.
        GameObject& unit = engine.CreateObject("Unit", &island->transform());
        unit.transform().SetPosition(position);
        auto& own = unit.AddComponent<CharacterHealth>(health);
        auto& controller = unit.AddComponent<HealthController>();
        // These refer to the unit's own variables and are not copies, so the controller sees a hit
        // the moment a test or a strike changes the health.
        controller.health = platform::ValueRef<int>(own.health);
        controller.healthPool = platform::ValueRef<int>(own.baseHealth);
        controller.recoverDelay = 3;
        return unit;
    }

    // An enemy: a unit that tells its island of its death and is gone two seconds later.
    GameObject& Enemy(const glm::vec3& position, int health = 100) {
        GameObject& enemy = Unit(position, health);
        enemy.SetName("Enemy");
        enemy.AddComponent<EnemySoldierController>().health = platform::ValueRef<int>(HealthOf(enemy));
        return enemy;
    }

    // Hands back the live variable, so setting it reaches the same listeners as a real hit. The
    // unit must have a CharacterHealth.
    static platform::Variable<int>& HealthOf(GameObject& unit) {
        return unit.GetComponent<CharacterHealth>()->health;
    }

    // The soldier stands at the origin, so an enemy's distance is simply the length of its
    // position. It hears of a battle through the fixture's own channel and mode, so it has to be
    // made before StartBattle is called.
    PlayerTargetDetector& Soldier(float range = 5.0f) {
        // Wired before it wakes, as a template is.
        engine.BeginBuild();
        GameObject& soldier = engine.CreateObject("Soldier");
        auto& own = soldier.AddComponent<CharacterHealth>(100);
        auto& detector = soldier.AddComponent<PlayerTargetDetector>();
        detector.battleStartedEvent = &battleStarted;
        detector.range = range;
        detector.health = platform::ValueRef<int>(own.health);
        detector.isBattleMode = &battleMode;
        engine.EndBuild();
        return detector;
    }

    void StartBattle() {
        // The list must be complete before the start is raised, and the mode must be on by then,
        // because the start is the detectors' signal to get ready for the battle.
        island->CollectEnemies();
        RunFrames(1);  // the enemies start and find their island
        battleMode.SetValue(true);
        battleStarted.Raise();
    }

    platform::Variable<bool> battleMode{"battleMode", false};
    platform::Channel<> battleStarted;
    BattleManager* battle = nullptr;
    EnemyIslandController* island = nullptr;
};

// Positions and healths pair up by index. In the tie, enemies 0 and 1 are both 2 m away and 1
// wins, so an equal distance replaces the earlier choice. The range is inclusive: 5 m counts,
// 5.001 m does not. In the height case the distance is sqrt(3² + 4.01²), about 5.008 m, which is
// out of range although the enemy is 3 m away on the flat.
TEST_F(CombatTest, TheNearestLivingEnemyInRangeIsChosenTheLaterOneOnATie) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> enemies;
        std::vector<int> health;
        int chosen;  // index, -1 for none
    } const cases[] = {
        {"nearest", {{4, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {100, 100, 100}, 1},
        {"tie goes to the later one", {{2, 0, 0}, {0, 0, 2}, {3, 0, 0}}, {100, 100, 100}, 1},
        {"the dead are passed over", {{1, 0, 0}, {3, 0, 0}}, {0, 100}, 1},
        {"exactly at range", {{5, 0, 0}}, {100}, 0},
        {"just beyond range", {{5.001f, 0, 0}}, {100}, -1},
        {"distance counts height too", {{3, 4.01f, 0}}, {100}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewIsland();
        std::vector<GameObject*> enemies;
        for (std::size_t i = 0; i < c.enemies.size(); ++i)
            enemies.push_back(&Enemy(c.enemies[i], 100));
        PlayerTargetDetector& soldier = Soldier(5.0f);
        StartBattle();
        // Set after the start, so a 0 here is an enemy that died in the battle, not one that
        // entered it dead.
        for (std::size_t i = 0; i < enemies.size(); ++i)
            HealthOf(*enemies[i]).SetValue(c.health[i]);
        RunFrames(1);
        EXPECT_EQ(soldier.Target(), c.chosen < 0 ? nullptr : enemies[static_cast<std::size_t>(c.chosen)]);
    }
}

TEST_F(CombatTest, NoTargetOutsideBattleModeOrWhenTheOwnUnitIsDead) {
    Enemy({1, 0, 0});
    PlayerTargetDetector& soldier = Soldier();
    StartBattle();
    RunFrames(1);
    ASSERT_NE(soldier.Target(), nullptr);
    battleMode.SetValue(false);
    RunFrames(1);
    EXPECT_EQ(soldier.Target(), nullptr);
    // The mode goes back on before the soldier dies, so the second empty answer can come from its
    // own health alone.
    battleMode.SetValue(true);
    HealthOf(soldier.gameObject()).SetValue(0);
    RunFrames(1);
    EXPECT_EQ(soldier.Target(), nullptr);
}

TEST_F(CombatTest, AnEnemyDestroyedAfterDeathLeavesTheListHarmlessAndTheIslandBeaten) {
    GameObject& first = Enemy({1, 0, 0});
    GameObject& second = Enemy({2, 0, 0});
    PlayerTargetDetector& soldier = Soldier();
    StartBattle();
    // Watches the body without a plain reference, which would dangle once the body is removed.
    const platform::Handle<GameObject> fallen(first);
    // Below 0 and exactly 0 both count as a death. The island is beaten with the last of them, and
    // its list is empty at once although the bodies stay for two seconds.
    HealthOf(first).SetValue(-3);
    EXPECT_FALSE(island->isDefeated);
    HealthOf(second).SetValue(0);
    EXPECT_TRUE(island->isDefeated);
    EXPECT_TRUE(island->Enemies.empty());
    RunSeconds(1.9);
    EXPECT_TRUE(fallen);
    RunSeconds(0.2);  // two seconds after death
    EXPECT_FALSE(fallen);
    // Both bodies are due to be gone, and the detector must now answer with no target instead of a
    // stale pointer.
    RunFrames(1);
    EXPECT_EQ(soldier.Target(), nullptr);
}

TEST_F(CombatTest, AnEnemyRemovedWhileAliveLeavesItsIslandsList) {
    GameObject& removed = Enemy({1, 0, 0});
    GameObject& second = Enemy({2, 0, 0});
    StartBattle();
    // No death is reported here, so the list has to shrink because of the removal itself. A stale
    // entry would break the next walk over the list and keep the island from being beaten when the
    // second enemy falls.
    engine.Destroy(&removed);
    RunFrames(1);
    ASSERT_EQ(island->Enemies.size(), 1u);
    EXPECT_EQ(island->Enemies[0], second.GetComponent<EnemySoldierController>());
    EXPECT_FALSE(island->isDefeated);
    island->CollectEnemies();  // the next battle's start walks the list
    HealthOf(second).SetValue(0);
    EXPECT_TRUE(island->isDefeated);
}

// A warrior striking a target `distance` away with reach 1.
struct Strike {
    float distance;
    int health;
    bool lands;
    int after;
};

// With range 1 the reach is 1.5 m, inclusive: 1.5 lands and 1.51 misses. Damage is taken off
// without a floor, so 15 - 20 leaves -5. A target already at 0 is not struck again and raises no
// hit event.
TEST_F(CombatTest, AMeleeStrikeReachesHalfAMetreBeyondItsRangeAndDoesNotClampHealth) {
    const Strike cases[] = {
        {1.5f, 100, true, 80}, {1.51f, 100, false, 100}, {1.0f, 15, true, -5}, {1.0f, 0, false, 0}};
    for (const Strike& c : cases) {
        SCOPED_TRACE(c.distance);
        GameObject& target = Enemy({c.distance, 0, 0}, 100);
        HealthOf(target).SetValue(c.health);
        GameObject& attacker = engine.CreateObject("Warrior");
        auto& warrior = attacker.AddComponent<Warrior>();
        warrior.health = 100;
        warrior.range = 1.0f;
        warrior.damage = 20;
        HitChannel hits;
        int raised = 0;
        auto subscription = hits.Subscribe([&](const HitInfo& hit) {
            ++raised;
            EXPECT_EQ(hit.damage, 20);
            EXPECT_EQ(hit.position, target.transform().position());
        });
        warrior.hitEvent = &hits;
        warrior.OnHitTrigger(&target);
        warrior.OnAttack();
        EXPECT_EQ(HealthOf(target).value(), c.after);
        EXPECT_EQ(raised, c.lands ? 1 : 0);
        engine.Destroy(&target);
        engine.Destroy(&attacker);
    }
}

// An impulse changes the speed by impulse over mass, hence half of kKnockBackImpulse for a mass of
// 2. It points along +x because the attacker stands at the origin and the target at x = 1. The
// strike itself lands in both cases; the kinematic flag decides about the push alone.
TEST_F(CombatTest, AStrikePushesADynamicBodyAwayFromTheAttackerButNotAKinematicOne) {
    const struct Case {
        const char* name;
        bool kinematic;
        glm::vec3 velocity;
    } cases[] = {
        {"the player character's dynamic body", false, {kKnockBackImpulse / 2.0f, 0.0f, 0.0f}},
        {"a soldier's kinematic body", true, glm::vec3(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& target = Unit({1.0f, 0.0f, 0.0f});
        auto& body = target.AddComponent<platform::Rigidbody>();
        body.isKinematic = c.kinematic;
        ASSERT_TRUE(body.SetMass(2.0f));
        GameObject& attacker = engine.CreateObject("Warrior");
        RunFrames(1);
        ASSERT_TRUE(StrikeMelee(attacker, 100, &target, 1.0f, 10, nullptr, nullptr));
        EXPECT_NEAR(body.velocity().x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(body.velocity().z, c.velocity.z, 1e-4f);
        engine.Destroy(&target);
        engine.Destroy(&attacker);
    }
}

TEST_F(CombatTest, ATargetDestroyedBeforeTheHitFrameIsNotStruckAndTheCycleStillEnds) {
    GameObject& target = Enemy({1, 0, 0});
    GameObject& attacker = engine.CreateObject("Warrior");
    auto& controller = attacker.AddComponent<AttackController>();
    auto& warrior = attacker.AddComponent<Warrior>();
    warrior.controller = &controller;
    warrior.health = 100;
    warrior.range = 1.0f;
    warrior.damage = 20;
    // Set by hand, since no frame runs in this test to let the controller get there.
    // OnAttackCompleted has to bring it back to FindTarget, or the warrior would be stuck after a
    // strike at nothing.
    controller.state = AttackState::Hit;
    warrior.OnHitTrigger(&target);
    // No frame passes before OnAttack, so the warrior may meet an object that is marked for
    // removal but still in memory.
    engine.Destroy(&target);
    warrior.OnAttack();  // nothing to strike, nothing breaks
    warrior.OnAttackCompleted();
    EXPECT_EQ(controller.state, AttackState::FindTarget);
}

TEST_F(CombatTest, BattleModeSwitchingOnResetsAnAttackLeftHanging) {
    GameObject& unit = engine.CreateObject("Unit");
    auto& controller = unit.AddComponent<AttackController>();
    controller.isBattleMode = &battleMode;
    // Lets the controller start and listen to the mode; a change made before that could go
    // unheard.
    RunFrames(1);
    controller.state = AttackState::Hit;
    battleMode.SetValue(true);
    EXPECT_EQ(controller.state, AttackState::FindTarget);
    // Switching the mode off leaves the state alone, so the reset belongs to the change to true.
    controller.state = AttackState::Hit;
    battleMode.SetValue(false);
    EXPECT_EQ(controller.state, AttackState::Hit);
}

TEST_F(CombatTest, HealthRefillsOnTheFirstFrameAfterRecoverDelayOfQuiet) {
    GameObject& unit = Unit({0, 0, 0}, 100);  // an enemy's body would be gone two seconds after death
    platform::Variable<int>& health = HealthOf(unit);
    // Ten quiet seconds first, so a delay counted from the start and not from the last hit would
    // already have run out and would refill too early.
    RunSeconds(10.0);
    health.SetValue(60);  // hit at 10: full again after 13
    RunSeconds(1.0);
    EXPECT_EQ(health.value(), 60);
    RunSeconds(1.0);
    health.SetValue(40);  // hit at 12: the refill moves past 15
    RunSeconds(1.0 + 0.5);
    EXPECT_EQ(health.value(), 40) << "13.5 s: quiet only since 12";
    RunSeconds(1.45);
    EXPECT_EQ(health.value(), 40) << "just before 15";
    RunSeconds(0.1);
    EXPECT_EQ(health.value(), 100);

    health.SetValue(0);  // the dead stay dead, however long past the delay
    RunSeconds(3.0 * 2);
    EXPECT_EQ(health.value(), 0);
}

TEST_F(CombatTest, TheRefillComesOnTheFirstFrameAfterTheDelayNotBefore) {
    GameObject& unit = Enemy({0, 0, 0}, 100);
    platform::Variable<int>& health = HealthOf(unit);
    RunSeconds(10.0);
    health.SetValue(50);
    const double hitAt = engine.time().time;
    while (health.value() != 100)
        RunFrames(1);
    const double refilledAt = engine.time().time;
    // The refill must come strictly later than 3 s after the hit and no later than the first frame
    // past that; 1e-9 absorbs rounding in the summed frame times.
    EXPECT_GT(refilledAt, hitAt + 3.0);
    EXPECT_LE(refilledAt, hitAt + 3.0 + kFrame + 1e-9);
}

// An arrow from the origin at a target 10 m away, with a curve 0 at both ends and 2 in the middle.
class ArrowTest : public CombatTest {
protected:
    // Throws the arrow and counts its hits in the caller's variable, which must outlive the flight
    // because the callback holds a reference to it. The landing place is noted inside the
    // callback, since the arrow's object is removed after it strikes.
    Projectile& Arrow(GameObject& target, int& hits) {
        GameObject& arrow = engine.CreateObject("Arrow");
        arrow.transform().SetPosition({0.0f, 1.0f, 0.0f});
        auto& projectile = arrow.AddComponent<Projectile>();
        projectile.flyDuration = 0.5f;
        projectile.angle =
            platform::Curve({{0.0f, 0.0f, 0.0f, 8.0f}, {0.5f, 2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -8.0f, 0.0f}});
        projectile.Throw(&target, [this, &hits, &target, &projectile](GameObject* struck) {
            EXPECT_EQ(struck, &target);
            landedAt = projectile.transform().position();
            ++hits;
        });
        return projectile;
    }

    glm::vec3 landedAt{0.0f};
};

TEST_F(ArrowTest, AnArrowArcsFromItsSpawnPointToAboveTheTargetInFlyDuration) {
    GameObject& target = Enemy({10, 0, 0});
    int hits = 0;
    Projectile& arrow = Arrow(target, hits);
    // The arrow is gone after landing, so its object is reached and checked through this handle.
    const platform::Handle<GameObject> arrowObject(arrow.gameObject());
    const double thrown = engine.time().time;
    EXPECT_EQ(arrow.startPosition, glm::vec3(0.0f, 1.0f, 0.0f));
    // Keeps the greatest height over the straight line and the moment it came. Halfway through, at
    // 0.25 s, that line is at 1 + 0.5 × 0.5 = 1.25, so an arrow at 3.25 has a lift of 2.
    float highest = 0.0f;
    double highestAt = 0.0;
    // The limit is four times the flight, so an arrow that does not land ends in the assertion
    // below and not in an endless loop.
    while (hits == 0 && engine.time().time < thrown + 2.0) {
        RunFrames(1);
        // The frame just run may have landed the arrow, and then there is no object left to
        // measure.
        if (hits == 0) {
            const glm::vec3 at = arrowObject->transform().position();
            // Above the straight line from the spawn point (height 1) to 1.5 over the target.
            const float lift = at.y - (1.0f + 0.5f * static_cast<float>((engine.time().time - thrown) / 0.5));
            if (lift > highest) {
                highest = lift;
                highestAt = engine.time().time - thrown;
            }
        }
    }
    ASSERT_EQ(hits, 1);
    EXPECT_NEAR(engine.time().time - thrown, 0.5, 1e-6);
    EXPECT_NEAR(highest, 2.0f, 0.1f);  // the curve's 2 × about 10 m / 10
    EXPECT_NEAR(highestAt, 0.25, kFrame);
    // Its last place is the end of the arc: 1.5 above the target.
    EXPECT_NEAR(landedAt.x, 10.0f, 1e-4f);
    EXPECT_NEAR(landedAt.y, 1.5f, 1e-4f);
    EXPECT_FALSE(arrowObject);
}

TEST_F(ArrowTest, AnArrowWhoseTargetIsGoneDisappearsWithoutAHit) {
    GameObject& target = Enemy({10, 0, 0});
    int hits = 0;
    Projectile& arrow = Arrow(target, hits);
    const platform::Handle<GameObject> arrowObject(arrow.gameObject());
    // Ten frames are about a sixth of a second, so the arrow is still in mid-air when its target
    // goes. A single frame afterwards must be enough to remove it.
    RunFrames(10);
    engine.Destroy(&target);
    RunFrames(1);
    EXPECT_EQ(hits, 0);
    EXPECT_FALSE(arrowObject);
}

TEST_F(CombatTest, AFallenUnitsColliderGoesOffTwoSecondsAfterDeath) {
    GameObject& unit = Enemy({0, 0, 0});
    auto& collider = unit.AddComponent<platform::SphereCollider>();
    auto& fallen = unit.AddComponent<DeactiveCollider>();
    fallen.healthValue = platform::ValueRef<int>(HealthOf(unit));
    fallen.collider = &collider;
    unit.GetComponent<EnemySoldierController>()->SetEnabled(false);  // keep the body for the test
    RunFrames(1);
    // The delay counts from the moment health falls to 0 or below: at 1.95 s the collider must
    // still be on, at 2.05 s it must be off.
    HealthOf(unit).SetValue(-1);
    RunSeconds(1.95);
    EXPECT_TRUE(collider.enabled());
    RunSeconds(0.1);
    EXPECT_FALSE(collider.enabled());
}

TEST_F(CombatTest, AFallenUnitWithoutOrThatLostItsColliderIsLeftAlone) {
    const struct Case {
        const char* name;
        bool hasCollider;
    } cases[] = {{"no collider", false}, {"collider removed before the two seconds", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& unit = Unit({0, 0, 0});
        auto& fallen = unit.AddComponent<DeactiveCollider>();
        fallen.healthValue = platform::ValueRef<int>(HealthOf(unit));
        if (c.hasCollider) fallen.collider = &unit.AddComponent<platform::SphereCollider>();
        RunFrames(1);
        HealthOf(unit).SetValue(0);
        // This comes after the death but before the delay is over, so the pending switch-off finds
        // its collider gone.
        if (fallen.collider != nullptr) engine.Destroy(fallen.collider);
        RunSeconds(DeactiveCollider::kDelay + 0.1);  // nothing to switch off, nothing breaks
        EXPECT_EQ(unit.GetComponent<platform::Collider>(), nullptr);
        engine.Destroy(&unit);
    }
}

TEST_F(CombatTest, AnArrowTemplateThatCannotFlyLeavesNothingBehind) {
    // The builder adds nothing, so what the template yields has no Projectile and can't be thrown.
    engine.templates().Register("Arrows/Broken", [](GameObject&) {});
    GameObject& target = Unit({5, 0, 0});
    GameObject& archerObject = engine.CreateObject("Archer");
    auto& archer = archerObject.AddComponent<Archer>();
    archer.health = 100;
    archer.damage = 10;
    archer.arrowTemplate = engine.templates().Load("Arrows/Broken");
    RunFrames(1);
    // Counted once the archer and its target have settled. An arrow object left lying about after
    // the failed shot would raise the figure.
    const std::size_t before = engine.objectCount();
    archer.OnHitTrigger(&target);
    archer.OnAttack();
    RunFrames(1);
    EXPECT_EQ(engine.objectCount(), before);
    EXPECT_EQ(engine.Find("Broken"), nullptr);
    EXPECT_EQ(HealthOf(target).value(), 100);
}

TEST_F(CombatTest, AnEnemyLooksAtThePlayerCharacterFirstThenTheArmyInListOrder) {
    // The player character and two soldiers, all 2 m from the enemy: the last of the list wins.
    engine.BeginBuild();
    GameObject& player = engine.CreateObject("Player");
    player.transform().SetPosition({2, 0, 0});
    auto& playerHealth = player.AddComponent<CharacterHealth>(100);
    player.AddComponent<HealthController>().health = platform::ValueRef<int>(playerHealth.health);
    // The player character reaches the detector through the manager's owner, the soldiers through
    // the army list.
    battle->owner = &player.AddComponent<OwnerController>();
    DataManagement::Handlers::ArmyDataHandler army("ArmyDataHandler");
    std::vector<GameObject*> soldiers;
    for (const glm::vec3& at : {glm::vec3(-2, 0, 0), glm::vec3(0, 0, 2)}) {
        GameObject& soldier = engine.CreateObject("Soldier");
        soldier.transform().SetPosition(at);
        // The health controller may sit on a child of the soldier.
        GameObject& body = engine.CreateObject("Body", &soldier.transform());
        auto& own = body.AddComponent<CharacterHealth>(100);
        body.AddComponent<HealthController>().health = platform::ValueRef<int>(own.health);
        auto data = std::make_shared<SoldierData>();
        // The view is the soldier's root, while the expected target is the child that has the
        // HealthController. That is why `soldiers` keeps the bodies and not the roots.
        data->View = &soldier;
        army.container.list.push_back(data);
        soldiers.push_back(&body);
    }
    GameObject& enemy = Enemy({0, 0, 0});
    auto& detector = enemy.AddComponent<EnemyTargetDetector>();
    detector.BattleStartedEvent = &battleStarted;
    detector.armyDataHandler = &army;
    detector.range = 5.0f;
    detector.health = platform::ValueRef<int>(HealthOf(enemy));
    detector.isBattleMode = &battleMode;
    engine.EndBuild();
    StartBattle();
    // No frame has run since the start was raised, so the list is filled by the raise itself. Its
    // order matters, because it settles ties between targets at equal distance.
    ASSERT_EQ(detector.targets().size(), 3u);
    EXPECT_EQ(&detector.targets()[0]->gameObject(), &player);
    RunFrames(1);
    EXPECT_EQ(detector.Target(), soldiers[1]);
    // With the last one dead, the choice falls to the soldier before it, which still comes after
    // the player character in the list and so beats it at the same 2 m.
    soldiers[1]->GetComponent<CharacterHealth>()->health.SetValue(0);
    RunFrames(1);
    EXPECT_EQ(detector.Target(), soldiers[0]);
}

TEST_F(CombatTest, AnArrowArrivingAtATargetThatDiedMeanwhileDoesNothing) {
    GameObject& target = Enemy({3, 0, 0});
    HitChannel hits;
    int raised = 0;
    const auto subscription = hits.Subscribe([&](const HitInfo&) { ++raised; });
    // Damage is applied on arrival, here 100 - 15 = 85. The second arrival finds the target at 0,
    // so neither its health nor the number of raised hits may change.
    Archer::ApplyArrowHit(&target, 15, &hits);
    EXPECT_EQ(HealthOf(target).value(), 85);
    HealthOf(target).SetValue(0);
    Archer::ApplyArrowHit(&target, 15, &hits);
    EXPECT_EQ(HealthOf(target).value(), 0);
    EXPECT_EQ(raised, 1);
}

TEST_F(CombatTest, ArmourGoesOnAtTheBattleTriggerAndComesOffWhenTheBattleIsOver) {
    platform::Channel<> battleEnded;
    engine.BeginBuild();
    GameObject& soldier = engine.CreateObject("Soldier");
    GameObject& helmet = engine.CreateObject("Helmet", &soldier.transform());
    auto& armor = soldier.AddComponent<ArmorHandler>();
    armor.armor = {&helmet};
    armor.battleEndEvent = &battleEnded;
    armor.isBattleMode = &battleMode;
    GameObject& zone = engine.CreateObject("BattleTrigger");
    zone.SetTag(ArmorHandler::kBattleTriggerTag);
    auto& trigger = zone.AddComponent<platform::SphereCollider>();
    GameObject& other = engine.CreateObject("Store");
    auto& elsewhere = other.AddComponent<platform::SphereCollider>();
    engine.EndBuild();
    // Takes the helmet off first, so that seeing it on later can be put down to the trigger.
    armor.ShowArmor(false);
    RunFrames(1);

    // This collider lacks the battle trigger tag, and entering it must change nothing.
    armor.OnTriggerEnter(elsewhere);
    EXPECT_FALSE(helmet.activeSelf());
    armor.OnTriggerEnter(trigger);
    EXPECT_TRUE(helmet.activeSelf());
    battleMode.SetValue(true);
    armor.OnTriggerExit(trigger);  // sailing off to the battle keeps it on
    EXPECT_TRUE(helmet.activeSelf());
    // The mode is still on at this point, so it is the end event by itself that takes the armour
    // off.
    battleEnded.Raise();
    EXPECT_FALSE(helmet.activeSelf());
    // Leaving the zone counts only with the mode off, as the exit during the battle showed.
    battleMode.SetValue(false);
    armor.OnTriggerEnter(trigger);
    armor.OnTriggerExit(trigger);  // stepping out of the zone at home takes it off
    EXPECT_FALSE(helmet.activeSelf());
}

// Always this target, or none.
struct FixedTarget : ITargetDetector {
    GameObject* target = nullptr;
    GameObject* Target() const override { return target; }
};

TEST_F(CombatTest, ThePlayerCharacterStopsFacingItsTargetWhenItIsGoneOrTheCharacterFalls) {
    const struct Case {
        const char* name;
        bool dies;  // otherwise the target leaves the detector
    } cases[] = {{"out of range or the battle over", false}, {"fallen", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& enemy = Unit({1.0f, 0.0f, 0.0f});
        GameObject& player = engine.CreateObject("Player");
        auto& own = player.AddComponent<CharacterHealth>(100);
        auto& movement = player.AddComponent<PlayerMovementController>();
        movement.SetEnabled(false);  // only its focus is of interest
        // The attack controller keeps a pointer to this local. The frame at the end of the case
        // lets the destroyed player go while the detector is still in scope.
        FixedTarget detector;
        detector.target = &enemy;
        auto& attack = player.AddComponent<PlayerAttackController>();
        attack.health = platform::ValueRef<int>(own.health);
        attack.attackDetectionRange = 2.0f;
        attack.playerMovementController = &movement;
        attack.targetDetector = &detector;
        RunFrames(1);
        ASSERT_EQ(movement.focusTarget(), &enemy.transform());
        // When the target leaves, the swing is ended by hand as well. When the character falls,
        // the state is left as it is, so the focus must be dropped without waiting for the swing
        // to finish.
        if (c.dies) {
            own.health.SetValue(0);  // mid-swing
        } else {
            attack.state = AttackState::FindTarget;  // the swing has ended
            detector.target = nullptr;
        }
        RunFrames(1);
        EXPECT_EQ(movement.focusTarget(), nullptr);
        engine.Destroy(&player);
        engine.Destroy(&enemy);
        RunFrames(1);
    }
}

TEST_F(CombatTest, APlayerAttackCutShortByTheHarvestSwingStillEnds) {
    // A trigger starts Attack or Swing, and either falls back to Idle once it has played through.
    // Attack lasts 0.5 s and Swing 0.4 s, which the frame counts below rely on.
    auto animation = std::make_shared<platform::AnimatorController>();
    animation->AddTrigger("hit");
    animation->AddTrigger("swing");
    animation->AddState("Idle", 1.0, true);
    animation->AddState("Attack", 0.5);
    animation->AddState("Swing", 0.4);
    animation->AddTransition("", "Attack").OnTrigger("hit");
    animation->AddTransition("", "Swing").OnTrigger("swing");
    animation->AddTransition("Attack", "Idle").AfterExitTime();
    animation->AddTransition("Swing", "Idle").AfterExitTime();
    GameObject& enemy = Unit({1.0f, 0.0f, 0.0f});
    GameObject& player = engine.CreateObject("Player");
    auto& animator = player.AddComponent<platform::Animator>(animation);
    auto& attack = player.AddComponent<PlayerAttackController>();
    attack.health = 100;
    auto& handler = player.AddComponent<PlayerAttackHandler>();
    handler.controller = &attack;
    handler.animationController = &animator;
    RunFrames(1);

    attack.state = AttackState::Hit;
    // Naming the target also sets off the attack animation. Six frames are 0.1 s of its 0.5 s, so
    // Attack is still playing at the check.
    handler.OnHitTrigger(&enemy);
    RunFrames(6);
    ASSERT_TRUE(animator.IsInState("Attack"));
    EXPECT_EQ(attack.state, AttackState::Hit) << "the attack is still playing";
    animator.SetTrigger("swing");  // the harvest swing takes over before the attack's end
    // The attack will not play to its end now. The handler has to notice that the animator has
    // left Attack and free the controller, or the character would stay in Hit and look for no new
    // target.
    RunFrames(2);
    ASSERT_TRUE(animator.IsInState("Swing"));
    EXPECT_EQ(attack.state, AttackState::FindTarget);
}

// Revival and not death resets the attack: the state is still Hit a frame after the fall and
// becomes FindTarget a frame after health returns. The frame run after each change gives the
// controller its chance to notice it.
TEST_F(CombatTest, APlayerCharacterThatFellMidSwingFightsAgainOnceRevived) {
    GameObject& player = engine.CreateObject("Player");
    auto& own = player.AddComponent<CharacterHealth>(100);
    auto& attack = player.AddComponent<PlayerAttackController>();
    attack.health = platform::ValueRef<int>(own.health);
    RunFrames(1);
    attack.state = AttackState::Hit;  // the swing's end never comes: the character fell
    own.health.SetValue(0);
    RunFrames(1);
    EXPECT_EQ(attack.state, AttackState::Hit);
    own.health.SetValue(100);  // revived after the battle
    RunFrames(1);
    EXPECT_EQ(attack.state, AttackState::FindTarget);
}

}  // namespace
