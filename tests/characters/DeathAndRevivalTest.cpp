/*
 * Follows a player from the battlefield back to the spawn point once the battle's end is raised on
 * its channel. Start has to run first: it builds the player, hooks up the counters and sets the
 * player running far from the spawn point. Kill and EndBattle then play the part of combat. Dead
 * or alive, the player is moved back after the delay, but only a dead one gets health, a cleared
 * animator flag and a reborn message.
 */
#include <glm/glm.hpp>

#include "characters/PlayerWorld.h"
#include "platform/Animator.h"
#include "platform/Transform.h"

namespace {

using testing_support::PlayerWorld;

// The battle ends while the player stands far from the spawn point; the revival waits one second
// of real time.
class DeathAndRevivalTest : public PlayerWorld {
protected:
    static constexpr glm::vec3 kSpawn{2.0f, 0.0f, -3.0f};
    // This is 18 units from the spawn point on both x and z, about 25.5 in all, so a distance
    // above 10 means that the player has not been moved back yet.
    static constexpr glm::vec3 kBattlefield{20.0f, 0.0f, 15.0f};

    int deaths = 0;
    int rebirths = 0;
    platform::Subscription deadCount;
    platform::Subscription rebornCount;
    platform::Animator* animator = nullptr;

    void Start() {
        settings["movementSpeed"] = 100;
        ASSERT_NO_FATAL_FAILURE(Build(kSpawn));
        // A quarter turn about y makes the spawn point face +x while the player runs along +z, so
        // taking over the rotation can be told from keeping the old one.
        owner->spawnPosition->SetRotation(platform::EulerDegrees({0.0f, 90.0f, 0.0f}));
        deadCount = channel(content::kDeadChannel).Subscribe([this] { ++deaths; });
        rebornCount = channel(content::kRebornChannel).Subscribe([this] { ++rebirths; });
        animator = player->GetComponentInChildren<platform::Animator>();
        player->transform().SetPosition(kBattlefield);
        engine.input().Hold({0.0f, 1.0f});
        RunSteps(2);
        ASSERT_EQ(owner->Direction(), glm::vec3(0, 0, 1));
    }
    // What combat does to a character whose health runs out.
    void Kill() {
        // A value below zero has to count as death just as zero would. The death is handled inside
        // this call, since the tests see its effects before another step runs.
        health->health.SetValue(-5);
        animator->SetBool(content::kDeadParameter, true);
    }
    void EndBattle() { channel(content::kBattleEndedChannel).Raise(); }
    float DistanceFromSpawn() const { return glm::length(player->transform().position() - kSpawn); }
};

TEST_F(DeathAndRevivalTest, DyingStopsInputAtOnceAndTheBattlesEndRevivesAtTheSpawnPoint) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Kill();
    EXPECT_TRUE(crew->IsDeath);
    EXPECT_FALSE(owner->isListening());
    EXPECT_EQ(owner->Direction(), glm::vec3(0.0f));
    EXPECT_EQ(deaths, 1);
    RunSteps(5);
    EXPECT_EQ(owner->Direction(), glm::vec3(0.0f)) << "the held stick is ignored";
    owner->StartListen();
    owner->SetDirection({1, 0, 0});
    EXPECT_EQ(owner->Direction(), glm::vec3(0.0f))
        << "a dead character takes no direction even when listening";
    // Listening is switched off again so that finding it on after the revival proves that the
    // revival did it.
    owner->StopListen();

    // The real clock: a slowed game clock does not slow the revival.
    engine.SetTimeScale(0.25);
    EndBattle();
    // 59 frames are just short of one real second and the 60th completes it. On the game clock,
    // slowed to a quarter, the revival would take 240 frames.
    RunFrames(59);
    EXPECT_TRUE(crew->IsDeath);
    EXPECT_EQ(rebirths, 0);
    EXPECT_GT(DistanceFromSpawn(), 10.0f);
    RunFrames(1);
    EXPECT_FALSE(crew->IsDeath);
    EXPECT_EQ(health->health.value(), health->baseHealth.value());
    EXPECT_FALSE(animator->GetBool(content::kDeadParameter));
    EXPECT_EQ(rebirths, 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_LT(DistanceFromSpawn(), 1e-4f);
    EXPECT_NEAR(glm::length(player->transform().forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_TRUE(owner->isListening());
    // The stick has been held all along, but it takes a frame after the revival for it to be read
    // again.
    RunFrames(1);
    EXPECT_EQ(owner->Direction(), glm::vec3(0, 0, 1)) << "steerable again";
}

TEST_F(DeathAndRevivalTest, SurvivingABattleOnlyPutsThePlayerBackAtTheSpawnPoint) {
    ASSERT_NO_FATAL_FAILURE(Start());
    health->health.SetValue(40);
    EXPECT_FALSE(crew->IsDeath);
    // Still running when the battle ends; without damping the run would go on for ever.
    engine.input().Release();
    RunSteps(1);
    ASSERT_GT(glm::length(body->velocity()), 1.0f);
    EndBattle();
    RunFrames(59);
    EXPECT_GT(DistanceFromSpawn(), 10.0f);
    RunFrames(1);
    EXPECT_LT(DistanceFromSpawn(), 1e-4f);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f)) << "the run does not go on from the spawn point";
    // Half a second more would reveal any speed left over from the run.
    RunFrames(30);
    EXPECT_LT(DistanceFromSpawn(), 1e-4f);
    EXPECT_EQ(health->health.value(), 40) << "no healing without a death";
    EXPECT_EQ(rebirths, 0);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(owner->isListening());
}

TEST_F(DeathAndRevivalTest, APlayerGoneBeforeTheDelayIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Kill();
    EndBattle();
    engine.Destroy(player);
    // 90 frames go well past the moment when the revival was due, so a pending one would have
    // fired on the destroyed player.
    RunFrames(90);
    EXPECT_EQ(rebirths, 0);
    // Everything on the player that listened for the battle's end must have unsubscribed with it.
    EXPECT_EQ(channel(content::kBattleEndedChannel).subscriberCount(), 0u);
}

}  // namespace
