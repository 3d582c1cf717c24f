/*
 * Keeps mass, damping and velocity in fields that hold with or without a Box2D body, and passes
 * changes on to that body when there is one. Enabling joins the physics world and disabling leaves
 * it. The setters test their input first and return false with nothing changed.
 */
#include "platform/Rigidbody.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "platform/Transform.h"

namespace platform {

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (world_) world_->ForgetBody(*this);
}

glm::vec3 Rigidbody::velocity() const {
    // While Box2D simulates the body, its plane velocity is the current one and the stored x and z
    // may be stale. Box2D (2, 3) with a stored height part of 5 reads back as (2, 5, 3).
    if (body_ && body_->GetType() == b2_dynamicBody) {
        const b2Vec2 v = body_->GetLinearVelocity();
        return {v.x, velocity_.y, v.y};
    }
    return velocity_;
}

bool Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity)) return false;
    velocity_ = velocity;
    if (body_ && body_->GetType() == b2_dynamicBody) body_->SetLinearVelocity({velocity.x, velocity.z});
    return true;
}

bool Rigidbody::AddImpulse(const glm::vec3& impulse) {
    if (!Finite(impulse)) return false;
    // Counts as success although nothing changes; a NaN has already been refused above.
    if (isKinematic) return true;
    if (body_ && body_->GetType() == b2_dynamicBody) {
        // The true wakes a sleeping body, which would otherwise ignore the impulse.
        body_->ApplyLinearImpulseToCenter({impulse.x, impulse.z}, true);
        velocity_.y += impulse.y / mass_;
    } else {
        // SetMass admits only positive masses, so this division is never by zero.
        velocity_ += impulse / mass_;
    }
    return true;
}

glm::vec3 Rigidbody::interpolatedPosition() const {
    const glm::vec3 at = transform().position();
    if (!body_ || body_->GetType() != b2_dynamicBody) return at;
    // Moved by code since the step (beyond the rounding of a parent's matrix): that is where it is.
    constexpr float kTolerance = 1e-4f;
    if (std::abs(at.x - currentStep_.x) > kTolerance || std::abs(at.z - currentStep_.y) > kTolerance)
        return at;
    const FrameTime& time = engine().time();
    const double fraction =
        time.fixedDeltaTime > 0.0 ? (time.time - time.fixedTime) / time.fixedDeltaTime : 1.0;
    // With steps of 0.02 s and 0.005 s since the last one, t is 0.25. The clamp prevents drawing
    // beyond the last step.
    const float t = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    const glm::vec2 drawn = previousStep_ + (currentStep_ - previousStep_) * t;
    return {drawn.x, at.y, drawn.y};
}

bool Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0.0f) return false;
    mass_ = mass;
    if (world_) world_->ApplyMass(*this);
    return true;
}

bool Rigidbody::SetLinearDamping(float damping) {
    if (!std::isfinite(damping) || damping < 0.0f) return false;
    linearDamping_ = damping;
    if (body_) body_->SetLinearDamping(damping);
    return true;
}

void Rigidbody::FlagChanged() {
    if (world_) world_->QueueBody(*this);
}

void Rigidbody::OnEnable() {
    engine().System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

}  // namespace platform
