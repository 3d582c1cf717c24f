#include "app/PrimitiveMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace app {

namespace {

using platform::PrimitiveShape;

constexpr float kPi = 3.14159265f;

// One flat face. The normal comes from the winding, so it always points to the outside the
// winding says.
void Triangle(std::vector<MeshVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 cross = glm::cross(b - a, c - a);
    const float length = glm::length(cross);
    if (length < 1e-9f) return;  // a cone's tip or a pole: nothing to draw
    const glm::vec3 normal = cross / length;
    out.push_back({a, normal});
    out.push_back({b, normal});
    out.push_back({c, normal});
}

void Quad(std::vector<MeshVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
          const glm::vec3& d) {
    Triangle(out, a, b, c);
    Triangle(out, a, c, d);
}

std::vector<MeshVertex> Box() {
    std::vector<MeshVertex> out;
    const float h = 0.5f;
    const std::array<glm::vec3, 8> p = {glm::vec3(-h, -h, -h), {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                        glm::vec3(-h, -h, h),  {h, -h, h},  {h, h, h},  {-h, h, h}};
    Quad(out, p[4], p[5], p[6], p[7]);  // +z
    Quad(out, p[1], p[0], p[3], p[2]);  // -z
    Quad(out, p[5], p[1], p[2], p[6]);  // +x
    Quad(out, p[0], p[4], p[7], p[3]);  // -x
    Quad(out, p[3], p[7], p[6], p[2]);  // +y
    Quad(out, p[0], p[1], p[5], p[4]);  // -y
    return out;
}

// A point on a surface of revolution around y: angle around, radius and height.
glm::vec3 Around(int side, int sides, float radius, float y) {
    const float angle = 2.0f * kPi * static_cast<float>(side) / static_cast<float>(sides);
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

// A surface of revolution through the given (radius, height) profile from bottom to top; the
// ends close where the radius is above zero.
std::vector<MeshVertex> Lathe(std::vector<glm::vec2> profile, int sides) {
    // A pole computed with cos(pi / 2) is a hair off the axis; its slivers would get a normal
    // from rounding noise, so poles sit exactly on the axis and their slivers drop out.
    for (glm::vec2& point : profile) {
        if (point.x < 1e-5f) point.x = 0.0f;
    }
    std::vector<MeshVertex> out;
    for (std::size_t ring = 0; ring + 1 < profile.size(); ++ring) {
        const glm::vec2 low = profile[ring];
        const glm::vec2 high = profile[ring + 1];
        for (int s = 0; s < sides; ++s) {
            const glm::vec3 a = Around(s, sides, low.x, low.y);
            const glm::vec3 b = Around(s + 1, sides, low.x, low.y);
            const glm::vec3 c = Around(s + 1, sides, high.x, high.y);
            const glm::vec3 d = Around(s, sides, high.x, high.y);
            Triangle(out, a, b, c);
            Triangle(out, a, c, d);
        }
    }
    const glm::vec2 bottom = profile.front();
    const glm::vec2 top = profile.back();
    for (int s = 0; s < sides; ++s) {
        if (bottom.x > 0.0f) {
            Triangle(out, {0.0f, bottom.y, 0.0f}, Around(s + 1, sides, bottom.x, bottom.y),
                     Around(s, sides, bottom.x, bottom.y));
        }
        if (top.x > 0.0f) {
            Triangle(out, {0.0f, top.y, 0.0f}, Around(s, sides, top.x, top.y),
                     Around(s + 1, sides, top.x, top.y));
        }
    }
    return out;
}

// Rounded ends of `capHeight` each above and below a straight middle; radius 0.5.
std::vector<glm::vec2> CapsuleProfile(float capHeight, int capRings) {
    std::vector<glm::vec2> profile;
    const float middle = 0.5f - capHeight;
    for (int i = 0; i <= capRings; ++i) {  // bottom pole up to the equator
        const float a = -0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
        profile.push_back({0.5f * std::cos(a), -middle + capHeight * std::sin(a)});
    }
    for (int i = 0; i <= capRings; ++i) {  // equator up to the top pole
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
        profile.push_back({0.5f * std::cos(a), middle + capHeight * std::sin(a)});
    }
    return profile;
}

// An icosahedron split once: 80 facets, round from every side.
std::vector<MeshVertex> Sphere() {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::array<glm::vec3, 12> v = {glm::vec3(-1, t, 0), {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                   glm::vec3(0, -1, t), {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                   glm::vec3(t, 0, -1), {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v)
        p = glm::normalize(p) * 0.5f;
    constexpr int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<MeshVertex> out;
    const auto mid = [](const glm::vec3& a, const glm::vec3& b) { return glm::normalize(a + b) * 0.5f; };
    for (const auto& f : faces) {
        const glm::vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
        const glm::vec3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        Triangle(out, a, ab, ca);
        Triangle(out, b, bc, ab);
        Triangle(out, c, ca, bc);
        Triangle(out, ab, bc, ca);
    }
    return out;
}

}  // namespace

std::vector<MeshVertex> PrimitiveMeshes::Build(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
            return Box();
        case PrimitiveShape::Sphere:
            return Sphere();
        case PrimitiveShape::Cylinder:
            return Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, kRoundSides);
        case PrimitiveShape::Cone:
            return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, kRoundSides);
        case PrimitiveShape::Capsule:
            return Lathe(CapsuleProfile(0.25f, 3), kRoundSides);
        case PrimitiveShape::Plane: {
            std::vector<MeshVertex> out;
            Quad(out, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f});
            return out;
        }
    }
    return Box();
}

std::vector<MeshVertex> PrimitiveMeshes::TiledBox(int cells) {
    std::vector<MeshVertex> out = Box();
    cells = std::max(cells, 1);
    // Drop the box's own top (the two triangles whose normal is +y) and tile it instead.
    std::vector<MeshVertex> sides;
    for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
        if (out[i].normal.y > 0.5f) continue;
        sides.insert(sides.end(), out.begin() + static_cast<std::ptrdiff_t>(i),
                     out.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    const float step = 1.0f / static_cast<float>(cells);
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const float x0 = -0.5f + step * x, x1 = x0 + step;
            const float z0 = -0.5f + step * z, z1 = z0 + step;
            Quad(sides, {x0, 0.5f, z1}, {x1, 0.5f, z1}, {x1, 0.5f, z0}, {x0, 0.5f, z0});
        }
    }
    return sides;
}

IndexedMesh PrimitiveMeshes::Index(const std::vector<MeshVertex>& triangles) {
    IndexedMesh mesh;
    mesh.indices.reserve(triangles.size());
    using Key = std::tuple<float, float, float, float, float, float>;
    std::map<Key, std::uint32_t> seen;
    for (const MeshVertex& v : triangles) {
        const Key key{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z};
        const auto [it, added] = seen.try_emplace(key, static_cast<std::uint32_t>(mesh.vertices.size()));
        if (added) mesh.vertices.push_back(v);
        mesh.indices.push_back(it->second);
    }
    return mesh;
}

float PrimitiveMeshes::GridLine(int i, int cells) {
    const float u = 2.0f * static_cast<float>(i) / static_cast<float>(cells) - 1.0f;  // -1..1
    // A quarter of the spread is even, the rest grows with the distance from the middle.
    constexpr float kEven = 0.25f;
    return 0.5f * (kEven * u + (1.0f - kEven) * u * std::abs(u));
}

std::vector<MeshVertex> PrimitiveMeshes::Grid(int cells, float size) {
    std::vector<MeshVertex> out;
    if (cells <= 0) return out;
    out.reserve(static_cast<std::size_t>(cells) * cells * 6);
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const float x0 = size * GridLine(x, cells), x1 = size * GridLine(x + 1, cells);
            const float z0 = size * GridLine(z, cells), z1 = size * GridLine(z + 1, cells);
            Quad(out, {x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0}, {x0, 0.0f, z0});
        }
    }
    return out;
}

}  // namespace app
