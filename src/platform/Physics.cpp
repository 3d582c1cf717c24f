/*
 * Forwards sphere queries to the PhysicsWorld of the current engine, looked up again on each call.
 */
#include "platform/Physics.h"

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace platform {

PhysicsWorld& Physics::world() {
    return Engine::Current().System<PhysicsWorld>();
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& centre, float radius, LayerMask mask) {
    std::vector<Collider*> results;
    // The world sorts the hits by serial; a negative or non-finite radius leaves the list empty.
    world().OverlapSphere(centre, radius, results, mask);
    return results;
}

std::size_t Physics::OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& results,
                                   LayerMask mask) {
    return world().OverlapSphere(centre, radius, results, mask);
}

}  // namespace platform
