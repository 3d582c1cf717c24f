#include <gtest/gtest.h>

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

    void Ground(float side) {
        GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetLocalPosition({0, -0.5f, 0});
        ground.AddComponent<platform::MeshRenderer>(platform::PrimitiveShape::Box).localScale = {side, 1,
                                                                                                 side};
    }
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
    EXPECT_FALSE(Covered({0, 14, 14}, {0, 0, 23})) << "by the shore, the sea is in view";
    EXPECT_FALSE(Covered({0, 5, 0}, {0, 5, 10})) << "looking at the horizon";
    EXPECT_FALSE(Covered({0, 48, -62}, {0, 0, 4})) << "the overview";
    EXPECT_FALSE(Covered({0, -2, 0}, {0, 10, 1})) << "looking up from under the ground";
}

}  // namespace
