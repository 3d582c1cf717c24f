#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace platform {

class WalkableSurface;

// A character that walks over the walkable surface. While enabled it is on the surface (when
// there is one under it); its object's transform follows it, with the height of the surface, and
// turns (yaw only) to face where it walks. Moving the object by hand puts the agent there.
//
// Arrival: once the remaining distance is within stoppingDistance the agent stops at once, with a
// velocity of exactly zero and no path. A destination that cannot be reached (inside an obstacle,
// on ground that is not connected) is replaced by the nearest point the agent can reach, so the
// wait "path not pending, remaining distance <= stopping distance, no path or zero velocity"
// always ends.
class NavAgent : public Component {
public:
    float speed = 3.5f;         // metres per second
    float acceleration = 8.0f;  // metres per second squared
    float angularSpeed = 0.0f;  // degrees per second of turning; 0 turns at once
    float stoppingDistance = 0.0f;
    float radius = 0.4f;

    // Plans a path to the surface point nearest `target` (within the destination search box).
    // False, with the current movement unchanged, when the agent is disabled or not on the
    // surface, or when there is no surface near `target`.
    bool SetDestination(const glm::vec3& target);
    // Teleports onto the surface near `position` and clears the path. When there is no surface
    // there (or the agent is disabled) the object is still moved, and the result is false.
    bool Warp(const glm::vec3& position);
    // Stops where it is: no path, zero velocity.
    void ResetPath();

    // Paths are planned at once, so this is always false.
    bool pathPending() const { return false; }
    bool hasPath() const { return hasPath_; }
    // On the plane: along the path while walking; the straight distance once stopped.
    float remainingDistance() const { return remaining_; }
    glm::vec3 velocity() const { return velocity_; }
    glm::vec3 desiredVelocity() const { return desiredVelocity_; }
    // The point the agent walks to: the requested one moved onto the reachable surface.
    glm::vec3 destination() const { return destination_; }
    bool isOnSurface() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class WalkableSurface;

    WalkableSurface* surface_ = nullptr;
    int crowdIndex_ = -1;  // slot in the surface's crowd, -1 when not on the surface
    bool hasPath_ = false;
    bool hasRequest_ = false;  // requested_ is a destination still being walked to or reached
    glm::vec3 requested_{0.0f};
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 desiredVelocity_{0.0f};
    float remaining_ = 0.0f;
    glm::vec3 placedAt_{0.0f};  // where the surface last put the object, to notice moves by hand
};

}  // namespace platform
