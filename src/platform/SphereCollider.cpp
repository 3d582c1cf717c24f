/*
 * Keeps an unscaled radius and applies the world scale whenever Shape() is called.
 */
#include "platform/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"

namespace platform {

bool SphereCollider::SetRadius(float radius) {
    // A refused value leaves the old radius and reports no change; zero is accepted.
    if (!std::isfinite(radius) || radius < 0.0f) return false;
    radius_ = radius;
    ShapeChanged();
    return true;
}

ColliderShape SphereCollider::Shape() const {
    const glm::vec3 scale = transform().lossyScale();
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Circle;
    // Mirrored scales count by size: radius 0.5 with x -4 and z 2 gives 2.
    shape.radius = radius_ * std::max(std::abs(scale.x), std::abs(scale.z));
    return shape;
}

}  // namespace platform
