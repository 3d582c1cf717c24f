/*
 * Passes an agent's requests, with the agent itself, to the surface in surface_; enabling
 * registers it with the engine's WalkableSurface.
 */
#include "platform/NavAgent.h"

#include "platform/Engine.h"
#include "platform/WalkableSurface.h"

namespace platform {

bool NavAgent::SetDestination(const glm::vec3& target) {
    return surface_ ? surface_->SetDestination(*this, target) : false;
}

bool NavAgent::Warp(const glm::vec3& position) {
    if (surface_) return surface_->Warp(*this, position);
    transform().SetPosition(position);
    return false;
}

void NavAgent::ResetPath() {
    // With no surface nothing is reset: the path and velocity fields keep their values.
    if (surface_) surface_->ResetPath(*this);
}

void NavAgent::OnEnable() {
    engine().System<WalkableSurface>().Register(*this);
}

void NavAgent::OnDisable() {
    if (surface_) surface_->Unregister(*this);
}

}  // namespace platform
