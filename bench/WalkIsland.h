#pragma once

#include <cstdint>

#include "platform/Engine.h"
#include "platform/NavGeometry.h"
#include "platform/Transform.h"

namespace bench_island {

// A fixed little generator, so every run lays out the same island and walks the same walks.
struct Lcg {
    std::uint32_t state = 12345;
    float Next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The island of the walking benchmarks: 120 x 120 m of ground with 50 buildings, rocks and trees
// of assorted sizes and turns.
inline void LayOutIsland(platform::Engine& engine) {
    using platform::NavGeometry;
    auto& ground = engine.CreateObject("ground");
    ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.AddComponent<NavGeometry>(NavGeometry::Kind::Ground, glm::vec3(120.0f, 1.0f, 120.0f));
    Lcg random;
    for (int i = 0; i < 50; ++i) {
        auto& obstacle = engine.CreateObject("obstacle");
        const glm::vec3 size(random.Next(1.0f, 8.0f), 2.0f, random.Next(1.0f, 8.0f));
        obstacle.transform().SetPosition({-50.0f + 14.0f * (i % 8) + random.Next(-2.0f, 2.0f), 1.0f,
                                          -50.0f + 14.0f * (i / 8) + random.Next(-2.0f, 2.0f)});
        obstacle.transform().SetRotation(platform::EulerDegrees({0.0f, random.Next(0.0f, 90.0f), 0.0f}));
        obstacle.AddComponent<NavGeometry>(NavGeometry::Kind::Obstacle, size);
    }
}

}  // namespace bench_island
