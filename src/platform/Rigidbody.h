#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/WatchedFlag.h"

class b2Body;

namespace platform {

class PhysicsWorld;

// A body the physics world moves on the island plane (x and z); the colliders of its object and
// of its children are its shape. After each step the world writes the new x and z into the
// transform; height and rotation stay as code set them, since characters turn themselves. Moving
// the transform by code (SetPosition, a tween) teleports the body on the next step.
//
// The plane has no height, so the vertical part of the velocity is kept here: it reads back as
// set, impulses change it, damping slows it, but it never moves the transform.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // A kinematic body is not simulated: it follows its transform and pushes dynamic bodies out
    // of its way. Picked up on the next step or query.
    WatchedFlag<Rigidbody> isKinematic{*this};

    glm::vec3 velocity() const;
    // Refuses a NaN or an infinity. A kinematic body keeps the value but does not move by it.
    bool SetVelocity(const glm::vec3& velocity);
    // Changes the velocity at once by impulse / mass (kinematic bodies ignore it). Refuses a NaN
    // or an infinity.
    bool AddImpulse(const glm::vec3& impulse);

    float mass() const { return mass_; }
    // Refuses zero, negative, NaN and infinite masses.
    bool SetMass(float mass);
    float linearDamping() const { return linearDamping_; }
    // Refuses negative, NaN and infinite values.
    bool SetLinearDamping(float damping);

    // Where to draw the body: physics steps come at their own rate (0.02 s against frames of
    // 1/60 s), so the transform stands still on some frames and jumps on others. This blends the
    // last two steps by the time since the last one; a body at constant speed is drawn the same
    // distance further every frame, one step behind. Game logic keeps reading the transform.
    // Kinematic bodies, and bodies moved by code since the last step, are drawn at the transform.
    glm::vec3 interpolatedPosition() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    friend class WatchedFlag<Rigidbody>;
    void FlagChanged();

    float mass_ = 1.0f;
    float linearDamping_ = 0.0f;
    glm::vec3 velocity_{0.0f};  // all of it while there is no body; the height part always

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    // The transform as read before the step: the frame of child colliders and the height that
    // the write-back keeps.
    glm::vec2 syncedPosition_{0.0f};
    glm::vec2 syncedRotation_{1.0f, 0.0f};  // (cos, sin) of the yaw on the plane
    // The plane position after the last step and after the one before (equal after a teleport).
    glm::vec2 currentStep_{0.0f};
    glm::vec2 previousStep_{0.0f};
    std::uint64_t serial_ = 0;              // order of joining the world: the order of syncing
    bool syncPending_ = false;              // waits in the world's list of bodies to bring up to date
};

}  // namespace platform
