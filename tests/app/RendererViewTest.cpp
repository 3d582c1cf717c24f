/*
 * Checks the two decisions that let the renderer leave out sea, calling them as static functions
 * without creating a Renderer. The fixture builds a ground, collects it into a draw list and asks
 * whether it fills a camera's view; the last test passes box matrices and cell rectangles
 * directly.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/CameraView.h"
#include "app/DrawList.h"
#include "app/Renderer.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Transform.h"
#include "support/TestWorld.h"

namespace {

using app::CameraView;

// Whether the sea may be left out: only when the island's ground covers the whole view.
class RendererViewTest : public testing_support::TestWorld {
protected:
    using GameObject = platform::GameObject;

    app::DrawList list;

    // A box 1 high centred at -0.5 has its top at y = 0 and its bottom at -1; a side of 64 reaches
    // from -32 to 32 in x and z.
    void Ground(float side) {
        GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetLocalPosition({0, -0.5f, 0});
        ground.AddComponent<platform::MeshRenderer>(platform::PrimitiveShape::Box).localScale = {side, 1,
                                                                                                 side};
    }
    // Collects anew on each call, so a ground created since the last one counts. The target must
    // differ from the position, or there is no direction to look in.
    bool Covered(glm::vec3 position, glm::vec3 target) {
        list.Collect(engine);
        platform::CameraPose pose;
        pose.position = position;
        pose.rotation = platform::LookRotation(target - position);
        pose.fieldOfView = 45.0f;
        return app::Renderer::IslandFillsView(list, CameraView(pose, {1280.0f, 720.0f}));
    }
};

TEST_F(RendererViewTest, TheSeaIsLeftOutOnlyWhereTheGroundFillsTheView) {
    EXPECT_FALSE(Covered({0, 14, -9}, {0, 0, 0})) << "no ground at all";
    Ground(64.0f);
    EXPECT_TRUE(Covered({0, 14, -9}, {0, 0, 0})) << "the follow view in the middle of the island";
    // The same camera angle as the follow view, moved 23 along z: the point looked at is now only
    // 9 from the ground's edge at z = 32.
    EXPECT_FALSE(Covered({0, 14, 14}, {0, 0, 23})) << "by the shore, the sea is in view";
    EXPECT_FALSE(Covered({0, 5, 0}, {0, 5, 10})) << "looking at the horizon";
    EXPECT_FALSE(Covered({0, 48, -62}, {0, 0, 4})) << "the overview";
    EXPECT_FALSE(Covered({0, -2, 0}, {0, 10, 1})) << "looking up from under the ground";
}

}  // namespace

TEST(SeaUnderGround, OnlyCellsTheGroundBoxHidesAreLeftOut) {
    // The island's ground: 60 x 40 m, its top at 0 and 1 m deep, turned a quarter round.
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1.0f), {10, -0.5f, 0}), glm::radians(90.0f), {0, 1, 0});
    // The scale applies before the turn, so the 60 side ends up along z: the box covers x from -10
    // to 30 and z from -30 to 30.
    const glm::mat4 ground = glm::scale(turned, {60, 1, 40});
    const glm::mat4 shallow =
        glm::scale(glm::translate(glm::mat4(1.0f), {10, -0.1f, 0}), {40, 0.2f, 60});  // above the troughs
    // Same footprint, but the top lies at -1.5 + 0.5 = -1.
    const glm::mat4 sunk = glm::scale(glm::translate(glm::mat4(1.0f), {10, -1.5f, 0}), {40, 1, 60});
    // The tilt is about the box's own long axis, so its top is no longer level: 20 to either side
    // of that axis it has risen or dropped by about 4.
    const glm::mat4 tilted = glm::scale(glm::rotate(turned, 0.2f, glm::vec3(1, 0, 0)), {60, 1, 40});
    struct Case {
        const char* what;
        const glm::mat4& box;
        glm::vec2 min, max;
        bool hidden;
    };
    // The corners are x and z. Ignoring the turn would give x from -20 to 40 and z from -20 to 20,
    // which gets the second case wrong at z = 25 and the fourth at x = 32.
    const Case cases[] = {
        {"well inside", ground, {0, -10}, {5, -5}, true},
        {"inside, along the turned long side", ground, {-9, 25}, {29, 29}, true},
        {"over the edge", ground, {28, 0}, {32, 3}, false},
        {"outside, though within the unturned box", ground, {32, 0}, {38, 5}, false},
        {"a ground above the troughs", shallow, {0, -10}, {5, -5}, false},
        {"a ground below the sea", sunk, {0, -10}, {5, -5}, false},
        {"a tilted ground", tilted, {0, -10}, {5, -5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::Renderer::SeaCellUnderGround(c.box, c.min, c.max), c.hidden) << c.what;
}
