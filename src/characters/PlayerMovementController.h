#pragma once

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

namespace platform {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace platform
class IInput;

// Drives the player character on the physics step from its IInput: the run animation by the
// stick's deflection, a smooth turn toward the direction (or toward a focus target in a fight),
// and an acceleration along the direction capped at maxSpeed (6 units per second until a walking
// speed upgrade raises it). It never brakes: with
// the stick at rest the body coasts until its own damping stops it.
class PlayerMovementController : public platform::Component {
public:
    // Above this speed (units per second, the vertical part included) the velocity is scaled down,
    // unless maxSpeed says otherwise.
    static constexpr float kMaxSpeed = 6.0f;
    static constexpr int SpeedAnimationKey = platform::Animator::StringToHash("speed");

    // The fraction of the remaining turn done per second.
    platform::ValueRef<float> rotateSpeed;
    // Velocity added per physics step per unit of input.
    platform::ValueRef<float> movementSpeed;
    // The speed limit; the walking speed upgrade binds it to its shared value.
    platform::ValueRef<float> maxSpeed{kMaxSpeed};

    // The character faces `target` instead of its direction; null clears it.
    void SetFocusTarget(platform::Transform* target);
    platform::Transform* focusTarget() const;

    void Start() override;
    void FixedUpdate() override;

private:
    void Animate();
    void Rotate();
    void Move();

    IInput* _input = nullptr;
    platform::Animator* _animator = nullptr;
    platform::Rigidbody* _rigidbody = nullptr;
    platform::Handle<platform::GameObject> _focusTarget;
};
