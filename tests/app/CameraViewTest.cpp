#include <gtest/gtest.h>

#include <cmath>

#include "app/CameraView.h"
#include "platform/Transform.h"

namespace {

using app::CameraView;

// A camera at the origin looking along +z, the engine's forward, through a 1280 x 720 window.
CameraView Ahead(float fieldOfView = 60.0f) {
    platform::CameraPose pose;
    pose.fieldOfView = fieldOfView;
    return CameraView(pose, {1280.0f, 720.0f});
}

TEST(CameraViewTest, AnArrowAtTheEdgePointsTowardsWhatIsOffScreen) {
    const CameraView view = Ahead();
    // 40 pixels in from each side, and below a 150-pixel band of panels at the top.
    const glm::vec2 frameMin(40, 150);
    const glm::vec2 frameMax(1240, 680);
    EXPECT_FALSE(view.EdgeArrowTowards({2, 1, 10}, frameMin, frameMax)) << "on screen: no arrow";
    const struct {
        const char* name;
        glm::vec3 world;
        glm::vec2 direction;
    } cases[] = {
        {"far right", {60, 0, 10}, {1, 0}},
        {"far left", {-60, 0, 10}, {-1, 0}},
        {"high above", {0, 60, 10}, {0, -1}},
        {"far below on the left", {-40, -60, 10}, {-0.6f, 0.8f}},
        {"behind on the right", {5, 0, -10}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrow = view.EdgeArrowTowards(c.world, frameMin, frameMax);
        ASSERT_TRUE(arrow);
        EXPECT_GT(glm::dot(arrow->direction, glm::normalize(c.direction)), 0.9f);
        EXPECT_NEAR(glm::length(arrow->direction), 1.0f, 1e-4f);
        // On the frame, never outside it.
        const glm::vec2 tip = arrow->tip;
        EXPECT_GE(tip.x, frameMin.x - 0.01f);
        EXPECT_GE(tip.y, frameMin.y - 0.01f);
        EXPECT_LE(tip.x, frameMax.x + 0.01f);
        EXPECT_LE(tip.y, frameMax.y + 0.01f);
        const float toEdge =
            std::min({tip.x - frameMin.x, tip.y - frameMin.y, frameMax.x - tip.x, frameMax.y - tip.y});
        EXPECT_LT(toEdge, 0.01f);
        // Along the line from the middle of the view.
        const glm::vec2 out = glm::normalize(tip - glm::vec2(640, 360));
        EXPECT_NEAR(glm::dot(out, arrow->direction), 1.0f, 1e-4f);
    }
}

TEST(CameraViewTest, KeepsTheEnginesAxesOnScreen) {
    const CameraView view = Ahead();
    const struct {
        const char* name;
        glm::vec3 world;
        int side;  // -1 left / up of the centre, 1 right / down, 0 on it
        bool horizontal;
    } cases[] = {
        {"straight ahead is the centre", {0, 0, 10}, 0, true}, {"+x is on the right", {3, 0, 10}, 1, true},
        {"-x is on the left", {-3, 0, 10}, -1, true},          {"+y is up the screen", {0, 3, 10}, -1, false},
        {"-y is down the screen", {0, -3, 10}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point = view.WorldToScreen(c.world);
        ASSERT_TRUE(point);
        const float offset = c.horizontal ? point->pixels.x - 640.0f : point->pixels.y - 360.0f;
        if (c.side == 0) {
            EXPECT_NEAR(offset, 0.0f, 1e-3f);
        } else {
            EXPECT_GT(offset * static_cast<float>(c.side), 1.0f);
        }
        EXPECT_NEAR(point->distance, 10.0f, 1e-4f);
    }
    EXPECT_FALSE(view.WorldToScreen({0, 0, -5})) << "behind the camera";
    EXPECT_FALSE(view.WorldToScreen({0, 0, 0.01f})) << "closer than the near plane";
}

TEST(CameraViewTest, FollowsThePoseAndItsFieldOfView) {
    // Above and behind a point, looking at it (the follow view's shape).
    platform::CameraPose pose;
    pose.position = {0, 14, -9};
    pose.rotation = platform::LookRotation(-pose.position);
    pose.fieldOfView = 45.0f;
    const CameraView view(pose, {1280.0f, 720.0f});
    const auto target = view.WorldToScreen({0, 0, 0});
    ASSERT_TRUE(target);
    EXPECT_NEAR(target->pixels.x, 640.0f, 1e-2f);
    EXPECT_NEAR(target->pixels.y, 360.0f, 1e-2f);
    // Farther along +z is farther from the camera, so higher up the screen.
    EXPECT_LT(view.WorldToScreen({0, 0, 5})->pixels.y, 360.0f);

    // A metre seen 10 m away spans the height over 2 tan(fov / 2) x 10.
    EXPECT_NEAR(Ahead(90.0f).PixelsPerMetreAt(10.0f), 720.0f / 20.0f, 1e-3f);
    EXPECT_NEAR(Ahead(90.0f).WorldToScreen({0, 10, 10})->pixels.y, 0.0f, 1e-2f)
        << "the top edge at 45 degrees";
}

TEST(CameraViewTest, TellsWhatIsInViewAndWhereTheViewMeetsTheGround) {
    const CameraView view = Ahead(90.0f);  // 90 degrees up and down, wider across
    const struct {
        const char* name;
        glm::vec3 centre;
        float radius;
        bool visible;
    } cases[] = {
        {"ahead", {0, 0, 10}, 0.5f, true},
        {"behind", {0, 0, -10}, 0.5f, false},
        {"above the top edge", {0, 12, 10}, 0.5f, false},
        {"reaching in over the top edge", {0, 12, 10}, 3.0f, true},
        {"far to the right", {40, 0, 10}, 1.0f, false},
        {"beyond the far plane", {0, 0, CameraView::kFar + 5.0f}, 1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.SphereVisible(c.centre, c.radius), c.visible) << c.name;

    // Looking straight down from 10 m: the screen's corners land 10 m out at 45 degrees.
    platform::CameraPose down;
    down.position = {0, 10, 0};
    down.rotation = platform::LookRotation({0, -1, 0}, {0, 0, 1});
    down.fieldOfView = 90.0f;
    const CameraView above(down, {720.0f, 720.0f});
    const auto corner = above.PointOnLevel({1, 1}, 0.0f);
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(corner->x), 10.0f, 1e-3f);
    EXPECT_NEAR(std::abs(corner->z), 10.0f, 1e-3f);
    EXPECT_FALSE(above.PointOnLevel({0, 0}, 20.0f)) << "a level above the camera, looking down";
    EXPECT_FALSE(Ahead().PointOnLevel({0, 0}, -1.0f)) << "looking level never meets it";
}

}  // namespace
