#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/WatchedFlag.h"

class b2Body;
class b2Fixture;

namespace platform {

class PhysicsWorld;
class Rigidbody;

// A collider's outline on the island plane, in metres, around its centre.
struct ColliderShape {
    enum class Kind { Circle, Box };
    Kind kind = Kind::Circle;
    float radius = 0.0f;          // circles
    glm::vec2 halfExtents{0.0f};  // boxes: along the object's x and z axes
};

// The base of the shapes the physics world knows. A collider on an object that has a Rigidbody
// (itself or a parent) moves with that body; one without is placed by its transform, which the
// world reads before every step and every query, so tweens and SetPosition need no extra call.
// Triggers push nothing. A pair of colliders that touch, at least one a trigger and at least one
// on a Rigidbody, reports OnTriggerEnter/OnTriggerExit to the components of both objects after
// the step (two zones without bodies ignore each other). Disabling the collider, deactivating or
// destroying its object ends its contacts at once: the leaves are delivered from its OnDisable,
// to both sides.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // Picked up on the next step or query.
    WatchedFlag<Collider> isTrigger{*this};

    // Offset from the object's origin, in its local space (scaled and turned with it).
    const glm::vec3& center() const { return center_; }
    // Refuses a NaN or an infinity.
    bool SetCenter(const glm::vec3& center);

    // The Rigidbody this collider moves with, or null while it is off or stands alone.
    Rigidbody* attachedRigidbody() const { return attached_; }
    int layer() const;

    // The outline with the transform's current scale.
    virtual ColliderShape Shape() const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    // The outline changed (a size setter): the world rebuilds it on the next step or query.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class WatchedFlag<Collider>;
    void FlagChanged() { ShapeChanged(); }

    glm::vec3 center_{0.0f};

    // Kept by the world while the collider is registered.
    PhysicsWorld* world_ = nullptr;
    std::uint64_t serial_ = 0;  // creation order: the order of query results and notifications
    bool registered_ = false;
    Rigidbody* attached_ = nullptr;
    b2Body* ownBody_ = nullptr;  // the static body of a collider without a Rigidbody
    b2Fixture* fixture_ = nullptr;
    // What the fixture was built from, to notice changes: offset and rotation (cos, sin) in the
    // body's frame.
    ColliderShape builtShape_;
    glm::vec2 builtOffset_{0.0f};
    glm::vec2 builtRotation_{1.0f, 0.0f};
    bool builtTrigger_ = false;
    std::uintptr_t builtChain_ = 0;  // the parents it was attached under
    // The changes along those parents when it was last checked (0: check again): the same sum
    // means it only rode along with its body.
    std::uint64_t builtChanges_ = 0;
    bool syncPending_ = false;  // waits in the world's list of colliders to bring up to date
    // Its trigger pairs with colliders off dynamic bodies are to be looked for again (it moved,
    // was rebuilt or changed what it hears or its layer); kept in the world's list meanwhile.
    bool restingDirty_ = false;
    int listenerProxy_ = -1;  // its leaf in the world's tree of resting listeners, or -1
};

}  // namespace platform
