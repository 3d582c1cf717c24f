/*
 * Passes collider changes on to the physics world instead of applying them here. OnEnable
 * registers the collider, later shape changes queue it while world_ is set, and OnDisable and the
 * destructor take it out again.
 */
#include "platform/Collider.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"

namespace platform {

namespace {
// Creation order across the app; queries and notifications follow it, so runs repeat exactly.
std::uint64_t nextSerial = 1;
}  // namespace

Collider::Collider() : serial_(nextSerial++) {}

Collider::~Collider() {
    if (world_) world_->Forget(*this);
}

bool Collider::SetCenter(const glm::vec3& center) {
    // Checked before the store, so a refused center leaves the old one in place and queues
    // nothing.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return false;
    center_ = center;
    ShapeChanged();
    return true;
}

void Collider::ShapeChanged() {
    // Cleared even without a world, so a sum saved earlier cannot make the changed outline look up
    // to date.
    builtChanges_ = 0;
    if (world_) world_->QueueCollider(*this);
}

int Collider::layer() const {
    return gameObject().layer();
}

void Collider::OnEnable() {
    engine().System<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace platform
