/*
 * Stages fights between groups of units in the arena scene and checks who wins, how long it takes
 * and how the referee reports it. Most tests describe both sides with Sides and pass them to
 * Fight, which stores the setup, loads the scene, runs frames until the referee decides or time
 * runs out, and returns a copy of the result. Two tests load the scene themselves because they
 * need to watch single frames or strikes. All of them depend on the setup being stored before the
 * scene is loaded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/AttackController.h"
#include "battle/EnemySoldierController.h"
#include "battle/HealthController.h"
#include "battle/HitInfo.h"
#include "characters/PlayerMovementController.h"
#include "content/ArenaScene.h"
#include "content/CombatParts.h"
#include "support/GameWorld.h"

namespace {

using content::ArenaGroup;
using content::ArenaSetup;

// Copied out of the referee, so a result stays valid when the next fight loads the scene again and
// two fights can be compared.
struct Outcome {
    bool decided = false;
    bool playerWon = false;
    bool drawn = false;
    // The fight was ended without a winner because the sides were out of each other's reach for
    // the idle time; units may be left on both sides.
    bool stalled = false;
    double seconds = 0.0;
    int playerAlive = 0;
    int enemyAlive = 0;
    std::vector<std::string> lines;
};

// The real unit templates and stats on the arena's field, fought to the end.
class ArenaTest : public testing_support::GameWorld {
protected:
    // If the limit is reached first, `decided` stays false and the rest is the state at that
    // moment, so callers assert `decided` before they trust the other fields.
    Outcome Fight(const ArenaSetup& setup, double limit = 120.0) {
        engine.assets().Object<ArenaSetup>(content::kArenaSetupAsset) = setup;
        EXPECT_TRUE(engine.LoadScene(content::kArenaScene));
        content::ArenaReferee* referee = content::FindArenaReferee(engine);
        EXPECT_NE(referee, nullptr);
        Outcome outcome;
        // A fatal gtest assertion can't be used in a function that returns a value, so the null
        // case is noted above and left by hand, with an undecided outcome.
        if (referee == nullptr) return outcome;
        // The clock runs on from one fight to the next, so the limit counts from now and not from
        // zero.
        const double end = engine.time().time + limit;
        while (!referee->decided() && engine.time().time < end)
            RunFrames(1);
        outcome.decided = referee->decided();
        outcome.playerWon = referee->playerSideWon();
        outcome.drawn = referee->drawn();
        outcome.stalled = referee->stalled();
        outcome.seconds = referee->fightSeconds();
        outcome.playerAlive = referee->Alive(true);
        outcome.enemyAlive = referee->Alive(false);
        outcome.lines = referee->Describe();
        return outcome;
    }

    // Each group is a template name, a count and a position. By convention here the player's side
    // stands at negative x and the enemy's at positive x.
    static ArenaSetup Sides(std::vector<ArenaGroup> player, std::vector<ArenaGroup> enemy) {
        return ArenaSetup{std::move(player), std::move(enemy)};
    }
};

TEST_F(ArenaTest, TheLargerSquadWinsInAPlausibleTime) {
    struct Case {
        const char* name;
        int enemies;
        bool playerWins;
    } const cases[] = {{"5 beat 2", 2, true}, {"5 lose to 10", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The groups start 12 units apart, so the time checked below includes the walk towards
        // each other.
        const Outcome outcome =
            Fight(Sides({{"Warrior", 5, {-6.0f, 0.0f}}}, {{"Warrior", c.enemies, {6.0f, 0.0f}}}));
        ASSERT_TRUE(outcome.decided);
        EXPECT_EQ(outcome.playerWon, c.playerWins);
        EXPECT_GE(outcome.seconds, 10.0);
        EXPECT_LE(outcome.seconds, 40.0);
    }
}

TEST_F(ArenaTest, AnArcherLineBehindTheWarriorsTurnsALostFight) {
    // Seven warriors beat five; four archers behind the five turn it, and archers behind a line of
    // five beat five warriors alone.
    const std::vector<ArenaGroup> enemy{{"Warrior", 7, {6.0f, 0.0f}}};
    // Both fights use the same enemy list, so the four archers are the only difference between
    // losing and winning.
    const Outcome alone = Fight(Sides({{"Warrior", 5, {-6.0f, 0.0f}}}, enemy));
    const Outcome backed =
        Fight(Sides({{"Warrior", 5, {-6.0f, 0.0f}}, {"Archer", 4, {-11.0f, 0.0f}}}, enemy));
    ASSERT_TRUE(alone.decided);
    ASSERT_TRUE(backed.decided);
    EXPECT_FALSE(alone.playerWon);
    EXPECT_TRUE(backed.playerWon);

    const Outcome even = Fight(Sides({{"Warrior", 5, {-6.0f, 0.0f}}, {"Archer", 3, {-11.0f, 0.0f}}},
                                     {{"Warrior", 5, {6.0f, 0.0f}}}));
    ASSERT_TRUE(even.decided);
    EXPECT_TRUE(even.playerWon);
}

TEST_F(ArenaTest, TheEndsWithoutAWinnerAreToldApart) {
    // Two archers loose on the same frame; each arrow lands after its archer has fallen.
    const Outcome archers = Fight(Sides({{"Archer", 1, {-6.0f, 0.0f}}}, {{"Archer", 1, {6.0f, 0.0f}}}));
    ASSERT_TRUE(archers.decided);
    EXPECT_TRUE(archers.drawn);
    EXPECT_FALSE(archers.playerWon);
    EXPECT_EQ(archers.playerAlive + archers.enemyAlive, 0);
    ASSERT_EQ(archers.lines.size(), 2u);
    // A find from the end limited to position 0 tests for a prefix. The duration that follows is
    // left open, and the next check picks up the text after it.
    EXPECT_EQ(archers.lines[0].rfind("arena: draw in ", 0), 0u) << archers.lines[0];
    EXPECT_NE(archers.lines[0].find(" s, both sides fell"), std::string::npos) << archers.lines[0];

    // Farther apart than anyone sees: over after the idle time, not at the time limit.
    const Outcome apart = Fight(Sides({{"Warrior", 2, {-20.0f, 0.0f}}}, {{"Warrior", 2, {20.0f, 0.0f}}}));
    ASSERT_TRUE(apart.decided);
    EXPECT_TRUE(apart.stalled);
    EXPECT_FALSE(apart.drawn);
    EXPECT_FALSE(apart.playerWon);
    // With no contact at all the idle time counts from the start, so the fight lasts exactly that
    // long, give or take two frames.
    EXPECT_NEAR(apart.seconds, content::ArenaReferee::kIdleSeconds, 2 * kFrame);
    EXPECT_EQ(apart.lines[0].rfind("arena: no winner in 10.0 s, the sides never met", 0), 0u)
        << apart.lines[0];

    // A rear group farther back than anyone sees outlives the fight in the middle: the rows of a
    // deep block stood there for good before.
    const Outcome rear = Fight(Sides({{"Warrior", 1, {-3.0f, 0.0f}}, {"Warrior", 1, {-22.0f, 0.0f}}},
                                     {{"Warrior", 3, {3.0f, 0.0f}}}));
    ASSERT_TRUE(rear.decided);
    EXPECT_TRUE(rear.stalled);
    EXPECT_EQ(rear.playerAlive, 1);
    EXPECT_GT(rear.enemyAlive, 0);
    // Longer than the idle time alone, because the fight in the middle comes first and the idle
    // time counts only from its end.
    EXPECT_GT(rear.seconds, content::ArenaReferee::kIdleSeconds);
    EXPECT_NE(rear.lines[0].find("nobody in reach of an enemy for the last 10 s"), std::string::npos)
        << rear.lines[0];
}

TEST_F(ArenaTest, WhoWinsAMirrorFightDependsOnTheSeedNotOnTheSide) {
    // Equal warriors strike on the same frames; the last blows decide by the order the units are
    // served in, which must not always favour one side.
    int playerWins = 0;
    int enemyWins = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        // Seeded before the scene is loaded, so every random draw of the setup and the fight
        // follows from this seed.
        engine.random().Reseed(seed);
        const Outcome outcome = Fight(Sides({{"Warrior", 1, {-6.0f, 0.0f}}}, {{"Warrior", 1, {6.0f, 0.0f}}}));
        ASSERT_TRUE(outcome.decided);
        ++(outcome.playerWon ? playerWins : enemyWins);
    }
    EXPECT_GT(playerWins, 0);
    EXPECT_GT(enemyWins, 0);
}

TEST_F(ArenaTest, AFightEndsTheSameWayOnEveryRun) {
    const ArenaSetup setup = Sides({{"Warrior", 5, {-6.0f, 0.0f}}, {"Archer", 3, {-11.0f, 0.0f}}},
                                   {{"Warrior", 5, {6.0f, 0.0f}}, {"Archer", 2, {11.0f, 0.0f}}});
    const Outcome first = Fight(setup);
    // Runs in the same engine straight after the first, so anything carried over from one fight
    // that changes the outcome would show as different lines.
    const Outcome second = Fight(setup);
    ASSERT_TRUE(first.decided);
    EXPECT_EQ(first.lines, second.lines);
    // The same number of frames; the clock itself runs on from the first fight.
    EXPECT_NEAR(first.seconds, second.seconds, 1e-6);
}

TEST_F(ArenaTest, AStrikeLandsAtTheHitFrameOfTheSwingNotAtItsStart) {
    // The warriors start 1.2 units apart, which keeps the approach short.
    engine.assets().Object<ArenaSetup>(content::kArenaSetupAsset) =
        Sides({{"Warrior", 1, {-0.6f, 0.0f}}}, {{"Warrior", 1, {0.6f, 0.0f}}});
    ASSERT_TRUE(engine.LoadScene(content::kArenaScene));
    const content::ArenaReferee* referee = content::FindArenaReferee(engine);
    ASSERT_NE(referee, nullptr);
    AttackController* enemy = nullptr;
    for (AttackController* attack : engine.FindObjectsOfType<AttackController>()) {
        // Both sides have an AttackController; the enemy's is the one whose object also carries an
        // EnemySoldierController.
        if (attack->GetComponent<EnemySoldierController>() != nullptr) enemy = attack;
    }
    ASSERT_NE(enemy, nullptr);
    const HealthController* soldier = referee->units[0].health.get();
    ASSERT_NE(soldier, nullptr);
    const int full = soldier->health.value();

    while (enemy->state != AttackState::Hit && engine.time().time < 5.0)
        RunFrames(1);
    // The loop also ends when its time runs out, so the state is checked before the moment is
    // taken as the start of the swing.
    ASSERT_EQ(enemy->state, AttackState::Hit);
    const double started = engine.time().time;
    EXPECT_EQ(soldier->health.value(), full) << "the swing has only begun";
    while (soldier->health.value() == full && engine.time().time < started + 2.0)
        RunFrames(1);
    const content::UnitStats& stats = engine.assets()
                                          .Find<content::UnitStatsTable>(content::kUnitStatsAsset)
                                          ->Of(content::UnitKind::EnemyWarrior);
    // `hitTime` is a share of the swing's duration, so the product is the delay in seconds. Two
    // frames of tolerance cover the steps in which the state and the health are read.
    EXPECT_NEAR(engine.time().time - started, stats.attackDuration * stats.hitTime, 2 * kFrame);
    // The exact difference shows that one blow has landed, and only one.
    EXPECT_EQ(soldier->health.value(), full - stats.damage);
    // The end of the clip hands the controller back to looking for a target.
    while (enemy->state == AttackState::Hit && engine.time().time < started + 3.0)
        RunFrames(1);
    // Measured from the same start as the blow, so this is the whole swing and not the part after
    // the hit.
    EXPECT_NEAR(engine.time().time - started, stats.attackDuration, 2 * kFrame);
}

TEST_F(ArenaTest, ThePlayerCharacterFightsAsAUnit) {
    int strikes = 0;
    // Subscribed before the scene is loaded, so that no strike of the fight is missed.
    const auto subscription =
        engine.assets().Chan<HitInfo>(content::kPlayerHitChannel).Subscribe([&](const HitInfo& hit) {
            ++strikes;
            EXPECT_GT(hit.damage, 0);
        });
    engine.assets().Object<ArenaSetup>(content::kArenaSetupAsset) =
        Sides({{"Player", 1, {-1.0f, 0.0f}}}, {{"Warrior", 1, {1.0f, 0.0f}}});
    ASSERT_TRUE(engine.LoadScene(content::kArenaScene));
    auto* movement = engine.FindObjectOfType<PlayerMovementController>();
    ASSERT_NE(movement, nullptr);
    // The test gives no input: the character has to find the enemy and strike by itself, at least
    // three times in three seconds.
    RunSeconds(3.0);
    EXPECT_GE(strikes, 3);
    ASSERT_NE(movement->focusTarget(), nullptr);
    EXPECT_NE(movement->focusTarget()->gameObject().GetComponent<EnemySoldierController>(), nullptr);
}

}  // namespace
