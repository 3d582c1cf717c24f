#include "characters/CustomCameraFollow.h"

#include <algorithm>

#include "characters/CrewController.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "platform/Transform.h"

void CustomCameraFollow::SetTarget(CrewController* player) {
    _target = player;
}

void CustomCameraFollow::LateUpdate() {
    CrewController* target = _target.get();
    if (target == nullptr) return;
    // Where the character is drawn, not where the last physics step left it: eased towards a
    // target that stands still on some frames and jumps on others, the view would judder.
    const auto* body = target->GetComponent<platform::Rigidbody>();
    const glm::vec3 at = body != nullptr ? body->interpolatedPosition() : target->transform().position();
    const float height = isSetYReset ? 0.0f : at.y + offset.y;
    const glm::vec3 aim(at.x + offset.x, height, at.z + offset.z);
    const glm::vec3 position = transform().position();
    if (glm::length(aim - position) > kCutDistance) {
        transform().SetPosition(aim);
        return;
    }
    const float t = std::clamp(static_cast<float>(engine().time().deltaTime) * Speed, 0.0f, 1.0f);
    transform().SetPosition(position + (aim - position) * t);
}
