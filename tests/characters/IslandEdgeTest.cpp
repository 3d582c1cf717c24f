/*
 * Runs the real player into the edges of the loaded Game scene and checks where he ends up. Each
 * run puts him at a start point, holds one stick direction for 12 seconds, releases it and reads
 * his final position. Two-sided bounds show both that he reached the obstacle and that he did not
 * pass it. The runs within a test share one player and one scene, so each begins by setting the
 * position anew.
 */
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "characters/OwnerController.h"
#include "content/IslandLayout.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "support/GameWorld.h"

namespace {

// The real Game scene from a new game: the player runs with the stick held one way for long
// enough to cross the island.
class IslandEdgeTest : public testing_support::GameWorld {
protected:
    static constexpr float kHalfGround = 32.0f;  // assets/island.json: 64 × 64 m
    static constexpr float kPlayerRadius = 0.4f;
    // 21.75: the barrier's centre line at z = 22 less half its thickness.
    static constexpr float kBarrierNear = 22.0f - 0.25f;  // the second store's barrier, south face

    platform::GameObject* player = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it is asked for
        // here before the engine is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene("Game"));
        OwnerController* owner = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(owner, nullptr);
        player = &owner->gameObject();
        RunFrames(2);
    }
    glm::vec3 RunFrom(const glm::vec3& start, const glm::vec2& stick) {
        player->transform().SetPosition(start);
        engine.input().Hold(stick);
        RunSeconds(12.0);
        engine.input().Release();
        return player->transform().position();
    }
};

TEST_F(IslandEdgeTest, ThePlayerStopsAtTheShore) {
    const struct {
        const char* what;
        glm::vec3 start;
        glm::vec2 stick;
    } runs[] = {
        {"south", {0, 0, -20}, {0, -1}},
        {"east", {10, 0, -18}, {1, 0}},
        {"west", {-10, 0, -18}, {-1, 0}},
        {"south-east corner", {10, 0, -18}, {1, -1}},
        {"north, beyond the barrier", {0, 0, 26}, {0, 1}},
    };
    for (const auto& run : runs) {
        const glm::vec3 end = RunFrom(run.start, glm::normalize(run.stick));
        // The larger axis, so that one lower bound serves straight and diagonal runs: above 32 -
        // 0.4 - 0.5 = 31.1, while neither axis may pass 31.65.
        const float reach = std::max(std::abs(end.x), std::abs(end.z));
        EXPECT_GT(reach, kHalfGround - kPlayerRadius - 0.5f) << run.what << ": got to the edge";
        EXPECT_LE(std::abs(end.x), kHalfGround - kPlayerRadius + 0.05f) << run.what;
        EXPECT_LE(std::abs(end.z), kHalfGround - kPlayerRadius + 0.05f) << run.what;
    }
}

TEST_F(IslandEdgeTest, NobodyWalksRoundTheEndOfTheStoreBarrier) {
    // Along the barrier towards either end, pushing north all the way.
    for (const float east : {1.0f, -1.0f}) {
        // Starts at x = ±26, south of the barrier. The diagonal stick presses him north while he
        // slides outwards, so a gap at either end would let z pass 21.4.
        const glm::vec3 end = RunFrom({26.0f * east, 0, 18}, glm::normalize(glm::vec2(east, 1)));
        EXPECT_LT(end.z, kBarrierNear - kPlayerRadius + 0.05f) << "east " << east;
        EXPECT_GT(std::abs(end.x), kHalfGround - kPlayerRadius - 0.5f)
            << "east " << east << ": got to the end";
    }
}

}  // namespace
