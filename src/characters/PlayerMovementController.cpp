#include "characters/PlayerMovementController.h"

#include <algorithm>

#include "characters/IInput.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "platform/Transform.h"

void PlayerMovementController::SetFocusTarget(platform::Transform* target) {
    _focusTarget = target != nullptr ? &target->gameObject() : nullptr;
}

platform::Transform* PlayerMovementController::focusTarget() const {
    platform::GameObject* target = _focusTarget.get();
    return target != nullptr ? &target->transform() : nullptr;
}

void PlayerMovementController::Start() {
    _input = GetComponent<IInput>();
    _animator = gameObject().GetComponentInChildren<platform::Animator>();
    _rigidbody = GetComponent<platform::Rigidbody>();
}

void PlayerMovementController::FixedUpdate() {
    // The first physics steps of a frame run before Start has found the parts.
    if (_input == nullptr) return;
    Animate();
    Rotate();
    Move();
}

void PlayerMovementController::Animate() {
    // The stick's deflection, not the body's speed: a character pushing against a wall still runs.
    if (_animator != nullptr) _animator->SetFloat(SpeedAnimationKey, glm::length(_input->Direction()));
}

void PlayerMovementController::Rotate() {
    const glm::vec3 own = transform().position();
    glm::vec3 aim;
    if (const platform::Transform* target = focusTarget()) {
        const glm::vec3 at = target->position();
        aim = glm::vec3(at.x - own.x, 0.0f, at.z - own.z);
    } else {
        const glm::vec3 direction = _input->Direction();
        aim = glm::vec3(direction.x, 0.0f, direction.z);
    }
    const float t =
        std::clamp(static_cast<float>(engine().time().fixedDeltaTime) * rotateSpeed.value(), 0.0f, 1.0f);
    const glm::vec3 forward = transform().forward();
    // Not normalised: with nothing to aim at the vector only shrinks and the facing stays.
    const glm::vec3 blended = forward + (aim - forward) * t;
    if (glm::dot(blended, blended) <= 1e-12f) return;
    transform().SetRotation(platform::LookRotation(blended, glm::vec3(0.0f, 1.0f, 0.0f)));
}

void PlayerMovementController::Move() {
    if (_rigidbody == nullptr) return;
    const glm::vec3 velocity = _rigidbody->velocity();
    glm::vec3 wanted = velocity + _input->Direction() * movementSpeed.value();
    // The height counts in the limit, so a falling body runs slower.
    const float limit = maxSpeed.value();
    if (glm::dot(wanted, wanted) > limit * limit) wanted = glm::normalize(wanted) * limit;
    _rigidbody->SetVelocity(glm::vec3(wanted.x, velocity.y, wanted.z));
}
