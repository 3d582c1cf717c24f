/*
 * Drives the player with a simulated stick and checks velocity, position, facing and the animated
 * speed after an exact number of physics steps. A test edits the settings first, then calls Build,
 * then alternates input and RunSteps. Stick input takes effect one physics step after the frame
 * that reads it, which is why many checks run one step more than the arithmetic seems to need.
 * Velocity set directly on the body stands in for earlier motion.
 */
#include <cmath>

#include <glm/glm.hpp>

#include "characters/PlayerWorld.h"
#include "platform/Animator.h"

namespace {

using testing_support::PlayerWorld;

class PlayerMovementTest : public PlayerWorld {
protected:
    // The float "speed" of the character's animator.
    float AnimatedSpeed() {
        // Looks below the player's root, and relies on Build having made the character with its
        // animator.
        return player->GetComponentInChildren<platform::Animator>()->GetFloat(content::kSpeedParameter);
    }
};

TEST_F(PlayerMovementTest, HalfDeflectionAddsHalfTheAccelerationPerStep) {
    settings["movementSpeed"] = 0.5;
    ASSERT_NO_FATAL_FAILURE(Build());
    engine.input().Hold({0.0f, 0.5f});
    RunSteps(1);  // the input of this frame reaches the next physics step
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    RunSteps(1);
    EXPECT_FLOAT_EQ(AnimatedSpeed(), 0.5f);
    EXPECT_NEAR(body->velocity().z, 0.25f, 1e-6f);
    RunSteps(1);
    EXPECT_NEAR(body->velocity().z, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(body->velocity().x, 0.0f);
}

TEST_F(PlayerMovementTest, StickAxesMapToTheIslandAndSpeedSettlesAtSix) {
    const struct {
        glm::vec2 stick;
        glm::vec3 heading;
    } cases[] = {
        {{0, 1}, {0, 0, 1}},
        {{0, -1}, {0, 0, -1}},
        {{1, 0}, {1, 0, 0}},
        {{-1, 0}, {-1, 0, 0}},
    };
    // Large enough for a single step to pass the limit of 6, so the speed checked is the limit and
    // not a stage of the acceleration.
    settings["movementSpeed"] = 100;
    ASSERT_NO_FATAL_FAILURE(Build());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << "," << c.stick.y);
        // Each case starts from rest, so nothing left over from the previous heading can bend the
        // run.
        body->SetVelocity(glm::vec3(0.0f));
        engine.input().Hold(c.stick);
        RunSteps(10);
        const glm::vec3 from = player->transform().position();
        EXPECT_NEAR(glm::length(body->velocity() - c.heading * 6.0f), 0.0f, 1e-4f);
        // 50 steps of 0.02 s at speed 6 must move the body 6 units along the heading.
        RunSteps(50);  // one second
        EXPECT_NEAR(glm::length(player->transform().position() - from - c.heading * 6.0f), 0.0f, 1e-3f);
        engine.input().Release();
        RunSteps(1);
    }
}

TEST_F(PlayerMovementTest, AFallingBodyRunsSlowerBecauseTheHeightCountsInTheLimit) {
    // Traced at the settled value: z = 5.33 grows to 5.83, the length of (0, -3, 5.83) is about
    // 6.56, and 5.83 × 6 / 6.56 gives 5.33 again.
    settings["movementSpeed"] = 0.5;
    ASSERT_NO_FATAL_FAILURE(Build());
    body->SetVelocity({0.0f, -3.0f, 0.0f});
    engine.input().Hold({0.0f, 1.0f});
    RunSteps(200);
    const glm::vec3 v = body->velocity();
    EXPECT_FLOAT_EQ(v.y, -3.0f) << "the vertical part is never changed";
    // The limit scales (0, -3, z + 0.5) to length 6 and keeps only its z: z settles near 5.33.
    EXPECT_GT(v.z, std::sqrt(27.0f));
    EXPECT_LT(v.z, 5.4f);
}

TEST_F(PlayerMovementTest, LettingGoCoastsUntilTheBodysDampingStops) {
    for (const float damping : {0.0f, 8.0f}) {
        SCOPED_TRACE(testing::Message() << "damping " << damping);
        // The second round starts with a free stick; otherwise the new player would already be
        // pushed during Build.
        engine.input().Release();
        settings["body"]["linearDamping"] = damping;
        settings["movementSpeed"] = 100;
        ASSERT_NO_FATAL_FAILURE(Build());
        engine.input().Hold({1.0f, 0.0f});
        RunSteps(5);
        engine.input().Release();
        // This step still uses the stick as it was before the release, so the reference speed is
        // read after it.
        RunSteps(1);
        const float released = body->velocity().x;
        RunSteps(50);
        EXPECT_FLOAT_EQ(AnimatedSpeed(), 0.0f);
        if (damping == 0.0f) {
            EXPECT_FLOAT_EQ(body->velocity().x, released) << "the controller never brakes";
        } else {
            // A damping of 8 over 50 steps, one second, leaves well under a hundredth of the
            // speed.
            EXPECT_LT(body->velocity().x, 0.01f * released);
        }
        // The next round builds another player in the same engine; the old one must not stay to
        // share the input or collide with it.
        engine.Destroy(player);
    }
}

TEST_F(PlayerMovementTest, TurnsByTheShareOfTheRemainingTurn) {
    settings["rotateSpeed"] = 10;  // 0.2 of the way per step
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_NEAR(glm::length(player->transform().forward() - glm::vec3(0, 0, 1)), 0.0f, 1e-6f);
    engine.input().Hold({1.0f, 0.0f});
    // One step for the input to arrive and one to turn: 0.8 of the old facing (0, 0, 1) plus 0.2
    // of the stick direction (1, 0, 0), normalized.
    RunSteps(2);
    EXPECT_NEAR(glm::length(player->transform().forward() - glm::normalize(glm::vec3(0.2f, 0.0f, 0.8f))),
                0.0f, 1e-5f);

    // At rest the blended vector only shrinks: the facing stays.
    engine.input().Release();
    RunSteps(1);
    const glm::vec3 facing = player->transform().forward();
    RunSteps(20);
    EXPECT_NEAR(glm::length(player->transform().forward() - facing), 0.0f, 1e-5f);
}

TEST_F(PlayerMovementTest, FacesTheFocusTargetWhileRunningAlongTheStick) {
    settings["rotateSpeed"] = 100;  // the whole turn in one step
    settings["movementSpeed"] = 100;
    ASSERT_NO_FATAL_FAILURE(Build());
    platform::GameObject& enemy = engine.CreateObject("Enemy");
    // Raised by 3 so that a turn which did not drop the height would tilt the facing and fail the
    // check on y.
    enemy.transform().SetPosition({0.0f, 3.0f, -10.0f});
    movement->SetFocusTarget(&enemy.transform());
    engine.input().Hold({1.0f, 0.0f});
    RunSteps(3);
    const glm::vec3 toEnemy = glm::normalize(enemy.transform().position() * glm::vec3(1, 0, 1) -
                                             player->transform().position() * glm::vec3(1, 0, 1));
    // Aimed from where the step began; the body has run on a little since.
    EXPECT_GT(glm::dot(player->transform().forward(), toEnemy), 0.9999f);
    EXPECT_NEAR(player->transform().forward().y, 0.0f, 1e-6f) << "turned flat, not up at the target";
    EXPECT_GT(body->velocity().x, 5.9f);

    // The target gone, or cleared: the stick direction again.
    engine.Destroy(&enemy);
    // The stick is still held to the right, so with the target gone one full turn brings the
    // facing to (1, 0, 0).
    RunSteps(1);
    EXPECT_NEAR(glm::length(player->transform().forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(movement->focusTarget(), nullptr);
}

TEST_F(PlayerMovementTest, StopListenZeroesTheDirectionUntilStartListen) {
    ASSERT_NO_FATAL_FAILURE(Build());
    engine.input().Hold({0.0f, 1.0f});
    RunSteps(3);
    ASSERT_EQ(owner->Direction(), glm::vec3(0, 0, 1));
    owner->StopListen();
    EXPECT_EQ(owner->Direction(), glm::vec3(0.0f)) << "at once, not on the next frame";
    RunSteps(5);
    EXPECT_EQ(owner->Direction(), glm::vec3(0.0f));
    owner->StartListen();
    RunSteps(1);
    EXPECT_EQ(owner->Direction(), glm::vec3(0, 0, 1));

    // Spawn makes the character steerable too.
    owner->StopListen();
    owner->Spawn();
    RunSteps(1);
    EXPECT_EQ(owner->Direction(), glm::vec3(0, 0, 1));
}

}  // namespace
