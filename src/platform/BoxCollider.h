#pragma once

#include <glm/glm.hpp>

#include "platform/Collider.h"

namespace platform {

// A rectangle on the island plane, turned with the object's yaw. Only the x and z sizes count;
// y is kept so designer data can state a full box.
class BoxCollider : public Collider {
public:
    const glm::vec3& size() const { return size_; }
    // Refuses negative sizes, NaN and infinities.
    bool SetSize(const glm::vec3& size);

    ColliderShape Shape() const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace platform
