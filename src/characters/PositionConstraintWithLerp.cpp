/*
 * Follows an optional target: Start jumps to its position plus the offset, then LateUpdate closes
 * a share of the gap per frame. Without a target both leave the object where it is.
 */
#include "characters/PositionConstraintWithLerp.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Transform.h"

void PositionConstraintWithLerp::SetTarget(platform::Transform* target) {
    target_ = target != nullptr ? &target->gameObject() : nullptr;
}

platform::Transform* PositionConstraintWithLerp::target() const {
    platform::GameObject* target = target_.get();
    return target != nullptr ? &target->transform() : nullptr;
}

void PositionConstraintWithLerp::Start() {
    if (const platform::Transform* followed = target())
        transform().SetPosition(followed->position() + offset);
}

void PositionConstraintWithLerp::LateUpdate() {
    const platform::Transform* followed = target();
    if (followed == nullptr) return;
    // At factor 10 a frame of 0.02 s closes a fifth of the gap; from 0.1 s on the clamp stops at
    // the target instead of overshooting.
    const float t = std::clamp(static_cast<float>(engine().time().deltaTime) * smoothFactor, 0.0f, 1.0f);
    const glm::vec3 position = transform().position();
    transform().SetPosition(position + (followed->position() + offset - position) * t);
}
