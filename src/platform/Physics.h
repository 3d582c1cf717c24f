#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "platform/Layers.h"

namespace platform {

class Collider;
class PhysicsWorld;

// Queries of the running engine's physics world, for code that has no world at hand.
class Physics {
public:
    // Every enabled collider (triggers too) on a layer of `mask` whose shape overlaps the sphere,
    // in the colliders' creation order. The island is flat: only x and z count.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& centre, float radius,
                                                LayerMask mask = LayerMask::All());
    // The same into a caller's list (cleared first), so frequent queries need not allocate.
    static std::size_t OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& results,
                                     LayerMask mask = LayerMask::All());

    static PhysicsWorld& world();
};

}  // namespace platform
