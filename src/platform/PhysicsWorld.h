#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/Handle.h"
#include "platform/Layers.h"
#include "platform/Transform.h"

class b2Body;
class b2DynamicTree;
class b2Fixture;
class b2World;

namespace platform {

class Collider;
class Engine;
class GameObject;
class Rigidbody;

// The Box2D world of the island plane (world x -> Box2D x, world z -> Box2D y, metres, no
// gravity). It steps once per fixed step, after the components' FixedUpdate, and then delivers
// the trigger notifications. Reached through engine.System<PhysicsWorld>().
//
// Trigger pairs are tested after each step, where the shapes now are, and the sorted list of
// touching pairs is compared with the previous step's. The candidates with a dynamic body are
// Box2D's own contacts (it keeps one for every pair of shapes near each other, and the filter
// keeps only those someone can hear); their touching flags are not used, as they describe the
// shapes before the step moved them. Box2D makes no contacts between two bodies that are not
// dynamic, so those pairs (a kinematic body in a static zone, items lying in a store's zone) are
// kept by the world itself: only Box2D's steps move dynamic bodies, so such a pair can change
// only when the world moved, rebuilt or re-filtered one of its two shapes. Those colliders look
// up their neighbours again after the step, a collider that hears in Box2D's broad phase and any
// other in a small tree of the colliders that hear (every pair that notifies has a side that
// hears); the pairs of the others stand as they were. Trigger contacts never reach Box2D's solver.
//
// Notifications go to every enabled component of an active object. When a collider is switched
// off (disabled, deactivated, destroyed) its contacts end at once, from its OnDisable: both sides
// hear the leave then, its own side even though its object is already inactive.
//
// Pairs nobody can hear are not looked for: a pair counts only when one of the two objects has a
// component with trigger hooks, and when the layer collision matrix lets the two layers meet.
//
// Only what changed is brought into Box2D: the transforms of colliders and bodies report their
// changes, and size and flag setters theirs, so a step syncs those alone, in the same order a
// sync of everything would, and a query only those on its mask's layers. A collider whose parents
// up to its body changed nothing but the body's place (an item riding in a carried stack) is not
// looked at again, nor even listed as changed: its fixture moves with the body. A body the step moved
// is compared with its transform as it is written back, so a character nothing else touched is not looked
// at again on the next step. A kinematic body with nothing
// but triggers stays out of Box2D's solver altogether (a static body that moves by teleporting): it never
// touches anything Box2D solves, so it need not be an island of its own that Box2D integrates and times every
// step.
class PhysicsWorld : private Transform::Watcher {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: read the transforms, simulate, write the bodies back, notify.
    void Step();
    // Brings Box2D in line with the transforms (moved objects, changed sizes and flags). Steps
    // and queries do it themselves.
    void SyncTransforms();
    // The same for the colliders on the layers of `mask` alone, and the bodies that carry them.
    void SyncLayers(LayerMask mask);

    // Every enabled collider (triggers too) on a layer of `mask` whose shape overlaps the circle
    // of `radius` around `centre` on the plane (heights are ignored), in the colliders' creation
    // order, against the current transforms. Fills `results` (cleared first) and returns the count;
    // nothing is found for a negative or non-finite radius. Only colliders on the mask's layers
    // (and the bodies carrying them) are brought up to date for it.
    std::size_t OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& results,
                              LayerMask mask = LayerMask::All());

    // The layer collision matrix: whether colliders on layers a and b meet at all, as trigger
    // pairs and as solid contacts. Every pair of layers meets until told otherwise. A pair of
    // layers told apart ends its touching trigger pairs on the next step.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The enabled colliders, in creation order.
    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Pairs currently touching (for tools and tests).
    std::size_t touchingPairCount() const { return pairs_.size(); }
    // How many times a changed collider has been brought into Box2D (for tools and tests).
    std::uint64_t syncedColliderCount() const { return syncedColliders_; }

private:
    friend class Collider;
    friend class GameObject;
    friend class Rigidbody;

    struct Pair {
        Collider* a;  // the earlier created
        Collider* b;
        std::uint64_t serialA;
        std::uint64_t serialB;
        // Whether each side has heard the enter: a contact that ends while its enter is still
        // being delivered says leave only to the side that heard enter.
        bool toldA;
        bool toldB;
    };
    // A pair found in a step, keyed for sorting by the two serials (the earlier one high), or
    // with key 0 when a serial does not fit in 32 bits.
    struct Found {
        std::uint64_t key;
        Collider* a;  // the earlier created
        Collider* b;
    };
    struct Notification {
        Handle<Collider> a;
        Handle<Collider> b;
        std::uint64_t serialA;
        std::uint64_t serialB;
        bool enter;
        bool toA;  // leaves: which sides to tell
        bool toB;
    };
    class PairFinder;
    class SensorFilter;

    void TransformChanged(Transform& transform) override;
    // Lets a transform whose colliders all ride on one body ignore that body's moves.
    void UpdateRide(Transform& transform);
    // What sits on a watched transform, so a change reaches it without a look at every component.
    struct TransformUsers {
        Rigidbody* body = nullptr;
        std::vector<Collider*> colliders;
    };
    TransformUsers& WatchTransform(Transform& transform);
    void UnwatchTransform(Transform& transform, const void* user);
    void QueueCollider(Collider& collider);
    void QueueBody(Rigidbody& body);
    void CollectChanged();
    static bool SerialBefore(const Collider* a, const Collider* b);
    static Found Candidate(b2Fixture& x, b2Fixture& y);
    static bool KeyBefore(const Found& x, const Found& y) { return x.key < y.key; }
    // A collider whose pairs off dynamic bodies must be looked for again after the next step.
    void MarkResting(Collider& collider);
    void MarkResting(b2Body& body);
    // Drops a collider's kept pairs and its listener leaf, before its fixture goes.
    void ForgetResting(Collider& collider);
    void UpdateListenerLeaf(Collider& collider);
    void FindRestingPairs();
    void ListenerAdded(GameObject& object);
    void LayerChanged(GameObject& object);
    bool UpdateBodyType(Rigidbody& body);  // true when the body changed its type

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // Last resort for a component freed while still registered: no notifications, no hooks.
    void Forget(Collider& collider);
    void ForgetBody(Rigidbody& body);

    Rigidbody* FindBodyFor(const Collider& collider) const;
    void Attach(Collider& collider);
    void Detach(Collider& collider);
    void ApplyMass(Rigidbody& body);
    void SyncBody(Rigidbody& body);
    void SyncCollider(Collider& collider);
    void WriteBack();
    bool SyncedByWriteBack(Rigidbody& body, std::size_t heard, const glm::vec3& written);
    void FindPairs();
    Pair* FindPair(std::uint64_t serialA, std::uint64_t serialB);
    // `leaving` is the collider being switched off, when that is the cause.
    void Deliver(const Notification& note, const Collider* leaving);
    void DeliverTo(const Notification& note, bool toA, const Collider* leaving);

    Engine& engine_;
    std::unique_ptr<SensorFilter> filter_;
    std::unique_ptr<b2World> world_;
    std::vector<Collider*> colliders_;   // registered, by serial
    std::vector<Rigidbody*> bodies_;     // registered
    std::vector<Pair> pairs_;            // touching, sorted by serials
    std::vector<Found> candidates_;      // this step's pairs as found
    std::vector<Pair> found_;            // the same, sorted, then swapped with pairs_
    std::vector<Notification> notes_;    // this step's enters and leaves
    std::vector<Notification> leaving_;  // immediate leaves, a stack for nested deactivations
    std::vector<Collider*> scratch_;
    std::vector<Transform*> changed_;                     // watched transforms changed since their last sync
    std::vector<std::unique_ptr<TransformUsers>> users_;  // handed out to watched transforms
    std::vector<std::unique_ptr<TransformUsers>> spareUsers_;
    std::vector<Collider*> pendingColliders_;  // to bring up to date, in no particular order
    std::vector<Rigidbody*> pendingBodies_;
    std::vector<Collider*> syncingColliders_;
    std::vector<Rigidbody*> syncingBodies_;
    std::vector<Rigidbody*> dynamic_;  // the bodies Box2D moves, in joining order
    std::vector<Found> resting_;       // touching pairs with no dynamic body, by key
    std::vector<Found> restingMerge_;
    std::vector<Collider*> restingDirty_;            // whose resting pairs are looked for again
    std::unique_ptr<b2DynamicTree> listeners_;       // the colliders off dynamic bodies that hear
    bool allResting_ = true;                         // look for every resting pair again
    std::uint32_t layerCollisions_[Layers::kCount];  // bit b of entry a: layers a and b meet
    std::uint64_t nextBodySerial_ = 1;
    std::uint64_t syncedColliders_ = 0;
    bool delivering_ = false;
};

}  // namespace platform
