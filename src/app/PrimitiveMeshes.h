#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/MeshRenderer.h"

namespace app {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// A triangle list with the vertices it shares stored once.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The low-poly meshes of the engine's primitive shapes, as flat-shaded triangle lists (three
// vertices per face, each with the face's normal, so every facet catches the light on its own).
// Each fits the unit cube around the origin the way MeshRenderer describes the shapes: a box of
// side 1, a sphere of diameter 1, a cylinder, cone and capsule of diameter 1 and height 1 along y,
// a plane of side 1 in x/z facing up. Faces wind counter-clockwise seen from outside (the normal's
// side) in a right-handed frame.
class PrimitiveMeshes {
public:
    static std::vector<MeshVertex> Build(platform::PrimitiveShape shape);

    // A unit box whose top is split into `cells` x `cells` squares: large floors drawn with it
    // can vary their colour across the top.
    static std::vector<MeshVertex> TiledBox(int cells);

    // A flat grid of `cells` x `cells` quads covering `size` metres in x/z around the origin,
    // facing up; the sea's shader moves it. The cells grow from the middle outward, so the sea is
    // fine where the camera looks and cheap toward the horizon.
    static std::vector<MeshVertex> Grid(int cells, float size);
    // Shares the vertices that are the same in position and normal, keeping the triangles' order
    // and winding: a software rasteriser then shades each shared vertex once.
    static IndexedMesh Index(const std::vector<MeshVertex>& triangles);

    // Where line `i` of `cells` lies across the grid, as a fraction -0.5..0.5 of its size.
    static float GridLine(int i, int cells);

    // Sides of the round shapes: few enough to read as low-poly, enough to read as round.
    static constexpr int kRoundSides = 12;
};

}  // namespace app
