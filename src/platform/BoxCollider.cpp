/*
 * Checks a box's size and turns it into a flat shape in world scale.
 */
#include "platform/BoxCollider.h"

#include <cmath>

#include "platform/Transform.h"

namespace platform {

bool BoxCollider::SetSize(const glm::vec3& size) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(size[i]) || size[i] < 0.0f) return false;
    }
    size_ = size;
    ShapeChanged();
    return true;
}

ColliderShape BoxCollider::Shape() const {
    const glm::vec3 scale = transform().lossyScale();
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Box;
    // The absolute value keeps mirrored objects positive: size 2 at scale -3 gives a half extent
    // of 3.
    shape.halfExtents = {0.5f * size_.x * std::abs(scale.x), 0.5f * size_.z * std::abs(scale.z)};
    return shape;
}

}  // namespace platform
