#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "app/PrimitiveMeshes.h"

namespace {

using app::MeshVertex;
using app::PrimitiveMeshes;
using platform::PrimitiveShape;

struct Bounds {
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
};

Bounds BoundsOf(const std::vector<MeshVertex>& mesh) {
    Bounds b;
    for (const MeshVertex& v : mesh) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// The renderer culls by winding: a face wound the wrong way disappears from the game, so every
// face must wind counter-clockwise seen from its normal's side, and for these closed convex
// shapes that side is the outside.
void ExpectOutwardFaces(const std::vector<MeshVertex>& mesh, bool closed) {
    ASSERT_EQ(mesh.size() % 3, 0u);
    for (std::size_t i = 0; i < mesh.size(); i += 3) {
        const glm::vec3 a = mesh[i].position, b = mesh[i + 1].position, c = mesh[i + 2].position;
        const glm::vec3 n = mesh[i].normal;
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
        EXPECT_EQ(n, mesh[i + 1].normal);
        EXPECT_EQ(n, mesh[i + 2].normal);
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f) << "face " << i / 3;
        if (closed) {
            EXPECT_GT(glm::dot((a + b + c) / 3.0f, n), 0.0f) << "face " << i / 3 << " points inward";
        }
    }
}

TEST(PrimitiveMeshesTest, EveryShapeFillsTheUnitCubeWithOutwardFaces) {
    const struct {
        const char* name;
        PrimitiveShape shape;
        glm::vec3 size;
        bool closed;
    } cases[] = {
        {"box", PrimitiveShape::Box, {1, 1, 1}, true},
        {"sphere", PrimitiveShape::Sphere, {1, 1, 1}, true},
        {"cylinder", PrimitiveShape::Cylinder, {1, 1, 1}, true},
        {"cone", PrimitiveShape::Cone, {1, 1, 1}, true},
        {"capsule", PrimitiveShape::Capsule, {1, 1, 1}, true},
        {"plane", PrimitiveShape::Plane, {1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MeshVertex> mesh = PrimitiveMeshes::Build(c.shape);
        ASSERT_FALSE(mesh.empty());
        const Bounds b = BoundsOf(mesh);
        // Round shapes touch the cube at their widest facets; an icosphere's vertices reach it on
        // some axes only, so allow the facets' shortfall.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.max[axis] - b.min[axis], c.size[axis], 0.06f) << "axis " << axis;
            EXPECT_NEAR(b.max[axis] + b.min[axis], 0.0f, 1e-4f) << "centred on axis " << axis;
        }
        ExpectOutwardFaces(mesh, c.closed);
    }
    for (const MeshVertex& v : PrimitiveMeshes::Build(PrimitiveShape::Plane))
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(PrimitiveMeshesTest, FloorsAndTheSeaAreTiledFacingUp) {
    const std::vector<MeshVertex> floor = PrimitiveMeshes::TiledBox(4);
    ExpectOutwardFaces(floor, true);
    const Bounds fb = BoundsOf(floor);
    EXPECT_EQ(fb.min, glm::vec3(-0.5f));
    EXPECT_EQ(fb.max, glm::vec3(0.5f));
    std::size_t top = 0;
    for (const MeshVertex& v : floor)
        top += v.normal.y > 0.5f;
    EXPECT_EQ(top, 4u * 4u * 6u) << "the top is split into 4 x 4 squares";

    const std::vector<MeshVertex> sea = PrimitiveMeshes::Grid(8, 100.0f);
    EXPECT_EQ(sea.size(), 8u * 8u * 6u);
    ExpectOutwardFaces(sea, false);
    const Bounds sb = BoundsOf(sea);
    EXPECT_NEAR(sb.min.x, -50.0f, 1e-3f);
    EXPECT_NEAR(sb.max.z, 50.0f, 1e-3f);
    // Finer in the middle than at the rim.
    EXPECT_LT(PrimitiveMeshes::GridLine(5, 8) - PrimitiveMeshes::GridLine(4, 8),
              PrimitiveMeshes::GridLine(8, 8) - PrimitiveMeshes::GridLine(7, 8));
}

}  // namespace
