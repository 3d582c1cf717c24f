#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

// Keeps its object near `target` + `offset`: placed there at once when it starts, then eased
// toward it after the frame's other work.
class PositionConstraintWithLerp : public platform::Component {
public:
    glm::vec3 offset{0.0f};
    // The fraction of the remaining way covered per second.
    float smoothFactor = 10.0f;

    void SetTarget(platform::Transform* target);
    platform::Transform* target() const;

    void Start() override;
    void LateUpdate() override;

private:
    platform::Handle<platform::GameObject> target_;
};
