#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace platform {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Transforms read back what the world wrote only up to rounding (a parent's inverse matrix), so
// smaller differences are not moves. 0.1 mm and a hundredth of a degree are far below anything
// visible on a 120 m island.
constexpr float kPositionTolerance = 1e-4f;
constexpr float kAngleTolerance = 2e-4f;
// Box2D needs some extent; a zero-sized zone still finds what stands on its centre.
constexpr float kMinExtent = 1e-3f;

b2Vec2 ToB2(const glm::vec2& v) {
    return {v.x, v.y};
}

// Rotations on the plane are kept as (cos, sin), as Box2D does: comparing them needs no
// trigonometry, and the angle is only worked out when Box2D must be told.
glm::vec2 RotationOf(const b2Body& body) {
    return {body.GetTransform().q.c, body.GetTransform().q.s};
}
float AngleOf(const glm::vec2& rotation) {
    return std::atan2(rotation.y, rotation.x);
}

// The yaw as a Box2D rotation: where the object's x axis points on the plane.
glm::vec2 PlaneRotation(const glm::quat& rotation) {
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    glm::vec2 r(right.x, right.z);
    if (glm::dot(r, r) < 1e-8f) {
        const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);  // x axis straight up or down
        r = {forward.z, -forward.x};
    }
    return r / std::sqrt(glm::dot(r, r));
}

// `rotation` as seen from a frame turned by `frame`.
glm::vec2 Relative(const glm::vec2& rotation, const glm::vec2& frame) {
    return {rotation.x * frame.x + rotation.y * frame.y, rotation.y * frame.x - rotation.x * frame.y};
}
glm::vec2 ToFrame(const glm::vec2& offset, const glm::vec2& frame) {
    return Relative(offset, frame);
}

bool Moved(const glm::vec2& a, const glm::vec2& b) {
    return std::abs(a.x - b.x) > kPositionTolerance || std::abs(a.y - b.y) > kPositionTolerance;
}
bool Moved(const b2Vec2& a, const glm::vec2& b) {
    return Moved(glm::vec2(a.x, a.y), b);
}
bool Turned(const glm::vec2& a, const glm::vec2& b) {
    return std::abs(a.x - b.x) > kAngleTolerance || std::abs(a.y - b.y) > kAngleTolerance;
}

bool SameShape(const ColliderShape& a, const ColliderShape& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ColliderShape::Kind::Circle) return std::abs(a.radius - b.radius) <= kPositionTolerance;
    return !Moved(a.halfExtents, b.halfExtents);
}

bool IsBox(const ColliderShape& shape) {
    return shape.kind == ColliderShape::Kind::Box;
}

glm::vec2 WorldCentre(const Collider& collider) {
    const Transform& t = collider.transform();
    const glm::vec3 centre =
        collider.center() == glm::vec3(0.0f) ? t.position() : t.TransformPoint(collider.center());
    return {centre.x, centre.z};
}

// Where a collider sits in the frame of its body. A rotation only matters for boxes.
struct Local {
    glm::vec2 offset;
    glm::vec2 rotation;
};
Local LocalTo(const Collider& collider, const Rigidbody& rigidbody, const glm::vec2& bodyPosition,
              const glm::vec2& bodyRotation, bool box) {
    const glm::vec3& center = collider.center();
    if (&collider.gameObject() == &rigidbody.gameObject()) {
        // The common case, a character's own shape: the body's frame is the object's.
        if (center == glm::vec3(0.0f)) return {glm::vec2(0.0f), glm::vec2(1, 0)};
        const glm::vec3 scale = collider.transform().lossyScale();
        return {{center.x * scale.x, center.z * scale.z}, glm::vec2(1, 0)};
    }
    const glm::vec2 offset = ToFrame(WorldCentre(collider) - bodyPosition, bodyRotation);
    const glm::vec2 rotation =
        box ? Relative(PlaneRotation(collider.transform().rotation()), bodyRotation) : glm::vec2(1, 0);
    return {offset, rotation};
}

// The chain of parents a collider sits under, walked once for both of what it tells.
struct Chain {
    // Identifies the parents, so a collider notices it was moved under another body.
    std::uintptr_t parents = 0;
    // The sum of the changes that could move the collider within its body's frame or change its
    // outline: every change below the body, and the turns, scalings and new parents of the body
    // and above it (its moves are what Box2D moves it by). Counters only grow, so along the same
    // parents an equal sum means none of them changed. Never 0, which stands for "check again".
    std::uint64_t changes = 1;
};
Chain ChainOf(const Collider& collider) {
    Chain chain;
    const Rigidbody* rigidbody = collider.attachedRigidbody();
    const Transform* bodyTransform = rigidbody ? &rigidbody->transform() : nullptr;
    bool belowBody = true;
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        chain.parents = chain.parents * 1000003u ^ reinterpret_cast<std::uintptr_t>(t);
        if (t == bodyTransform) belowBody = false;
        chain.changes += belowBody ? t->localChanges() : t->frameChanges();
    }
    return chain;
}

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

// The world's contact filter stands in for Box2D's own category filtering, so the filter fields of
// a fixture hold instead what the filter and the pair search ask about its collider: whether its
// object hears trigger notifications, whether it sits on a body, its layer, and its serial (when
// it fits in 32 bits, as it does unless a run makes billions of colliders). They sit beside the
// fixture's sensor flag, so the many candidates turned away cost no look at a collider or an
// object, and a pair found is sorted without one.
//   categoryBits: bit 0 hears, bit 1 on a body, bit 2 serial kept; bits 8-15 the layer + 1 (0 for
//                 a number outside the matrix, which meets every layer)
//   maskBits, groupIndex: the serial's low and high 16 bits
constexpr std::uint16_t kHearsTriggers = 1;
constexpr std::uint16_t kOnBody = 2;
constexpr std::uint16_t kSerialKept = 4;

b2Filter RecordOf(const GameObject& object, std::uint64_t serial, bool onBody) {
    const int layer = object.layer();
    const bool kept = serial <= 0xFFFFFFFFu;
    const unsigned layerField = layer >= 0 && layer < Layers::kCount ? static_cast<unsigned>(layer) + 1 : 0;
    b2Filter record;
    record.categoryBits =
        static_cast<std::uint16_t>((object.hearsTriggers() ? kHearsTriggers : 0) | (onBody ? kOnBody : 0) |
                                   (kept ? kSerialKept : 0) | layerField << 8);
    record.maskBits = kept ? static_cast<std::uint16_t>(serial & 0xFFFFu) : 0;
    record.groupIndex = static_cast<std::int16_t>(kept ? static_cast<std::uint16_t>(serial >> 16) : 0);
    return record;
}
bool HearsTriggers(const b2Fixture& fixture) {
    return (fixture.GetFilterData().categoryBits & kHearsTriggers) != 0;
}
bool OnBody(const b2Fixture& fixture) {
    return (fixture.GetFilterData().categoryBits & kOnBody) != 0;
}
int LayerOf(const b2Fixture& fixture) {
    return (fixture.GetFilterData().categoryBits >> 8) - 1;
}
// The serial, or 0 when it did not fit.
std::uint32_t SerialOf(const b2Fixture& fixture) {
    const b2Filter& record = fixture.GetFilterData();
    if (!(record.categoryBits & kSerialKept)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(record.groupIndex)) << 16 | record.maskBits;
}

// Box2D's own overlap test, with two circles worked out directly: its general test runs a
// distance search for them, which is most of what finding trigger pairs costs. The arithmetic is
// the one that search ends in for two points (the same products, the same tolerances), so both
// answer alike to the last bit.
inline bool Overlap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB) {
    if (a.m_type != b2Shape::e_circle || b.m_type != b2Shape::e_circle)
        return b2TestOverlap(&a, 0, &b, 0, xfA, xfB);
    const auto& circleA = static_cast<const b2CircleShape&>(a);
    const auto& circleB = static_cast<const b2CircleShape&>(b);
    const float distance = b2Distance(b2Mul(xfA, circleA.m_p), b2Mul(xfB, circleB.m_p));
    return distance < b2_epsilon || distance - (circleA.m_radius + circleB.m_radius) < 10.0f * b2_epsilon;
}

}  // namespace

// Box2D solves solid contacts between layers that meet. It also keeps contacts with triggers that
// someone can hear, only as a list of candidates: the pairs are tested after the step, where the
// shapes now are, with the layers as they are then (an object's layer can change unannounced).
class PhysicsWorld::SensorFilter final : public b2ContactFilter {
public:
    explicit SensorFilter(const PhysicsWorld& world) : world_(world) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return HearsTriggers(*a) || HearsTriggers(*b);
        return world_.LayersCollide(LayerOf(*a), LayerOf(*b));
    }

private:
    const PhysicsWorld& world_;
};

// Collects the touching pairs of one collider that needs looking at again with its neighbours
// off dynamic bodies. A pair that notifies has a side that hears: a collider that hears looks
// among all shapes in Box2D's broad phase, any other only among the colliders that hear. It walks
// the trees itself (as b2World::QueryAABB would) so that each neighbour costs no virtual call.
class PhysicsWorld::PairFinder final {
public:
    PairFinder(const b2BroadPhase& broadPhase, const b2DynamicTree& listeners, const PhysicsWorld& world,
               std::vector<Found>& out)
        : world_(world), broadPhase_(broadPhase), listeners_(listeners), out_(out) {}

    void Search(Collider& self) {
        self_ = self.fixture_;
        selfCollider_ = &self;
        const b2AABB& box = self_->GetAABB(0);
        if (HearsTriggers(*self_)) {
            inListeners_ = false;
            broadPhase_.Query(this, box);
        } else {
            inListeners_ = true;
            listeners_.Query(this, box);
        }
    }

    bool QueryCallback(int proxyId) {
        b2Fixture* fixture =
            inListeners_ ? static_cast<Collider*>(listeners_.GetUserData(proxyId))->fixture_
                         : static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId))->fixture;
        const b2Fixture* own = self_;
        // A collider's fixtures all sit on one body, so this also passes over the collider itself.
        if (fixture->GetBody() == own->GetBody()) return true;
        // Box2D keeps a contact for every pair with a dynamic body; those are read from there.
        if (fixture->GetBody()->GetType() == b2_dynamicBody) return true;
        if (!own->IsSensor() && !fixture->IsSensor()) return true;
        if (!OnBody(*own) && !OnBody(*fixture)) return true;
        if (!HearsTriggers(*own) && !HearsTriggers(*fixture)) return true;
        if (!world_.LayersCollide(LayerOf(*own), LayerOf(*fixture))) return true;
        Collider* other = ColliderOf(fixture);
        // Two colliders looked at again meet twice: keep the meeting seen from the earlier one
        // (which finds the later one in either tree, as one of the two hears).
        if (other->restingDirty_ && other->serial_ < selfCollider_->serial_) return true;
        // The side that hears tests first, as when every pair was looked for from the listeners.
        const bool otherFirst = inListeners_;
        const b2Fixture& first = otherFirst ? *fixture : *own;
        const b2Fixture& second = otherFirst ? *own : *fixture;
        if (!Overlap(*first.GetShape(), first.GetBody()->GetTransform(), *second.GetShape(),
                     second.GetBody()->GetTransform())) {
            return true;
        }
        out_.push_back(Candidate(*self_, *fixture));
        return true;
    }

private:
    const PhysicsWorld& world_;
    const b2BroadPhase& broadPhase_;
    const b2DynamicTree& listeners_;
    std::vector<Found>& out_;
    b2Fixture* self_ = nullptr;
    Collider* selfCollider_ = nullptr;
    bool inListeners_ = false;
};

namespace {

// Collects every collider whose shape overlaps a circle.
class CircleQuery final : public b2QueryCallback {
public:
    CircleQuery(const b2CircleShape& circle, LayerMask mask, std::vector<Collider*>& out)
        : circle_(circle), mask_(mask), out_(out) {}

    bool ReportFixture(b2Fixture* fixture) override {
        Collider* collider = ColliderOf(fixture);
        if (!mask_.Contains(collider->layer())) return true;
        if (Overlap(circle_, identity_, *fixture->GetShape(), fixture->GetBody()->GetTransform())) {
            out_.push_back(collider);
        }
        return true;
    }

private:
    const b2CircleShape& circle_;
    LayerMask mask_;
    std::vector<Collider*>& out_;
    b2Transform identity_{b2Vec2(0.0f, 0.0f), b2Rot(0.0f)};
};

bool PairBefore(const auto& x, const auto& y) {
    return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine),
      filter_(std::make_unique<SensorFilter>(*this)),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listeners_(std::make_unique<b2DynamicTree>()) {
    world_->SetContactFilter(filter_.get());
    std::fill(std::begin(layerCollisions_), std::end(layerCollisions_), 0xFFFFFFFFu);
    changed_.reserve(256);
    pendingColliders_.reserve(256);
    pendingBodies_.reserve(256);
    syncingColliders_.reserve(256);
    syncingBodies_.reserve(256);
    dynamic_.reserve(64);
    resting_.reserve(1024);
    restingDirty_.reserve(256);
    colliders_.reserve(1024);
    bodies_.reserve(1024);
    pairs_.reserve(1024);
    found_.reserve(1024);
    candidates_.reserve(1024);
    notes_.reserve(256);
    leaving_.reserve(64);
    scratch_.reserve(64);
    engine.AddFrameHook(FramePhase::FixedStep, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already; whatever has not must not reach a dead world.
    for (Collider* collider : colliders_) {
        collider->transform().Watch(nullptr);
        collider->world_ = nullptr;
        collider->registered_ = false;
        collider->fixture_ = nullptr;
        collider->ownBody_ = nullptr;
        collider->attached_ = nullptr;
    }
    for (Rigidbody* body : bodies_) {
        body->transform().Watch(nullptr);
        body->world_ = nullptr;
        body->body_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Register(Collider& collider) {
    if (collider.registered_) return;
    collider.world_ = this;
    collider.registered_ = true;
    const auto at =
        std::lower_bound(colliders_.begin(), colliders_.end(), collider.serial_,
                         [](const Collider* c, std::uint64_t serial) { return c->serial_ < serial; });
    colliders_.insert(at, &collider);
    Attach(collider);
    WatchTransform(collider.transform()).colliders.push_back(&collider);
    UpdateRide(collider.transform());
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (!collider.registered_) return;
    std::erase(colliders_, &collider);
    Detach(collider);
    UnwatchTransform(collider.transform(), &collider);
    UpdateRide(collider.transform());
    if (collider.syncPending_) std::erase(pendingColliders_, &collider);
    collider.syncPending_ = false;
    collider.registered_ = false;
    collider.world_ = nullptr;

    // Its contacts end now: the objects still exist, even when they are being destroyed.
    const std::size_t start = leaving_.size();
    std::erase_if(pairs_, [&](const Pair& pair) {
        if (pair.a != &collider && pair.b != &collider) return false;
        if (pair.toldA || pair.toldB) {
            leaving_.push_back({pair.a, pair.b, pair.serialA, pair.serialB, false, pair.toldA, pair.toldB});
        }
        return true;
    });
    const std::size_t end = leaving_.size();
    for (std::size_t i = start; i < end; ++i) {
        // A copy: a nested deactivation pushes onto the same stack.
        const Notification note = leaving_[i];
        Deliver(note, &collider);
    }
    leaving_.resize(start);
}

void PhysicsWorld::Forget(Collider& collider) {
    std::erase(colliders_, &collider);
    std::erase_if(pairs_, [&](const Pair& pair) { return pair.a == &collider || pair.b == &collider; });
    Detach(collider);
    if (collider.registered_) {
        UnwatchTransform(collider.transform(), &collider);
        UpdateRide(collider.transform());
    }
    if (collider.syncPending_) std::erase(pendingColliders_, &collider);
    collider.syncPending_ = false;
    collider.registered_ = false;
    collider.world_ = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& rigidbody) {
    if (rigidbody.body_) return;
    rigidbody.world_ = this;
    rigidbody.serial_ = nextBodySerial_++;
    bodies_.push_back(&rigidbody);

    const Transform& t = rigidbody.transform();
    const glm::vec3 position = t.position();
    b2BodyDef def;
    // Kinematic bodies start out of the solver; a solid shape brings them in (UpdateBodyType).
    def.type = rigidbody.isKinematic ? b2_staticBody : b2_dynamicBody;
    def.position = {position.x, position.z};
    rigidbody.syncedRotation_ = PlaneRotation(t.rotation());
    def.angle = AngleOf(rigidbody.syncedRotation_);
    def.fixedRotation = true;
    def.linearDamping = rigidbody.linearDamping_;
    if (!rigidbody.isKinematic) def.linearVelocity = {rigidbody.velocity_.x, rigidbody.velocity_.z};
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rigidbody);
    rigidbody.body_ = world_->CreateBody(&def);
    rigidbody.syncedPosition_ = {def.position.x, def.position.y};
    rigidbody.currentStep_ = rigidbody.previousStep_ = rigidbody.syncedPosition_;
    ApplyMass(rigidbody);
    if (def.type == b2_dynamicBody) dynamic_.push_back(&rigidbody);  // the newest joins last
    WatchTransform(rigidbody.transform()).body = &rigidbody;
    UpdateRide(rigidbody.transform());

    // Colliders already standing alone (or on a body further up) in its subtree move onto it.
    scratch_.clear();
    rigidbody.gameObject().GetComponentsInChildren<Collider>(scratch_);
    for (Collider* collider : scratch_) {
        if (collider->registered_ && FindBodyFor(*collider) != collider->attached_) {
            Detach(*collider);
            Attach(*collider);
        }
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    if (!rigidbody.body_) return;
    const glm::vec3 velocity = rigidbody.velocity();
    // Its colliders go to the next body up, or stand alone.
    scratch_.clear();
    for (b2Fixture* f = rigidbody.body_->GetFixtureList(); f; f = f->GetNext())
        scratch_.push_back(ColliderOf(f));
    ForgetBody(rigidbody);
    rigidbody.velocity_ = velocity;
    for (Collider* collider : scratch_)
        Attach(*collider);
}

void PhysicsWorld::ForgetBody(Rigidbody& rigidbody) {
    if (rigidbody.body_) {
        for (b2Fixture* f = rigidbody.body_->GetFixtureList(); f; f = f->GetNext()) {
            Collider* collider = ColliderOf(f);
            ForgetResting(*collider);
            collider->fixture_ = nullptr;  // SyncTransforms attaches it again
            collider->attached_ = nullptr;
            UpdateRide(collider->transform());
            QueueCollider(*collider);
        }
        world_->DestroyBody(rigidbody.body_);
        rigidbody.body_ = nullptr;
        UnwatchTransform(rigidbody.transform(), &rigidbody);
        UpdateRide(rigidbody.transform());
    }
    std::erase(bodies_, &rigidbody);
    std::erase(dynamic_, &rigidbody);
    if (rigidbody.syncPending_) std::erase(pendingBodies_, &rigidbody);
    rigidbody.syncPending_ = false;
    rigidbody.world_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Shapes

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            auto* rigidbody = dynamic_cast<Rigidbody*>(component.get());
            if (rigidbody && rigidbody->body_) return rigidbody;
        }
    }
    return nullptr;
}

void PhysicsWorld::Attach(Collider& collider) {
    Rigidbody* rigidbody = FindBodyFor(collider);
    const ColliderShape shape = collider.Shape();
    const bool box = IsBox(shape);
    Local local{glm::vec2(0.0f), glm::vec2(1, 0)};
    b2Body* target = nullptr;
    if (rigidbody) {
        SyncBody(*rigidbody);
        local = LocalTo(collider, *rigidbody, rigidbody->syncedPosition_, rigidbody->syncedRotation_, box);
        target = rigidbody->body_;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(WorldCentre(collider));
        if (box) def.angle = AngleOf(PlaneRotation(collider.transform().rotation()));
        collider.ownBody_ = world_->CreateBody(&def);
        target = collider.ownBody_;
    }

    b2FixtureDef fixture;
    fixture.friction = 0.0f;  // characters slide along walls instead of sticking to them
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;  // the mass is the Rigidbody's own
    fixture.isSensor = collider.isTrigger;
    fixture.filter = RecordOf(collider.gameObject(), collider.serial_, rigidbody != nullptr);
    fixture.userData.pointer = reinterpret_cast<std::uintptr_t>(&collider);
    b2CircleShape circle;
    b2PolygonShape polygon;
    if (box) {
        polygon.SetAsBox(std::max(shape.halfExtents.x, kMinExtent), std::max(shape.halfExtents.y, kMinExtent),
                         ToB2(local.offset), AngleOf(local.rotation));
        fixture.shape = &polygon;
    } else {
        circle.m_radius = std::max(shape.radius, kMinExtent);
        circle.m_p = ToB2(local.offset);
        fixture.shape = &circle;
    }
    collider.fixture_ = target->CreateFixture(&fixture);
    collider.attached_ = rigidbody;
    collider.builtShape_ = shape;
    collider.builtOffset_ = local.offset;
    collider.builtRotation_ = local.rotation;
    collider.builtTrigger_ = collider.isTrigger;
    const Chain chain = ChainOf(collider);
    collider.builtChain_ = chain.parents;
    collider.builtChanges_ = rigidbody ? chain.changes : 0;
    MarkResting(collider);
    UpdateRide(collider.transform());
    if (rigidbody) {
        ApplyMass(*rigidbody);
        UpdateBodyType(*rigidbody);
    }
}

void PhysicsWorld::Detach(Collider& collider) {
    Rigidbody* rigidbody = collider.ownBody_ ? nullptr : collider.attached_;
    ForgetResting(collider);
    if (collider.ownBody_) {
        world_->DestroyBody(collider.ownBody_);
    } else if (collider.fixture_) {
        collider.fixture_->GetBody()->DestroyFixture(collider.fixture_);
    }
    collider.ownBody_ = nullptr;
    collider.fixture_ = nullptr;
    collider.attached_ = nullptr;
    if (collider.registered_) UpdateRide(collider.transform());
    if (rigidbody && rigidbody->body_) {
        ApplyMass(*rigidbody);
        UpdateBodyType(*rigidbody);
    }
}

void PhysicsWorld::ApplyMass(Rigidbody& rigidbody) {
    // Box2D would derive the mass from fixture densities; the component states it directly.
    if (!rigidbody.body_ || rigidbody.body_->GetType() != b2_dynamicBody) return;
    b2MassData data;
    data.mass = rigidbody.mass_;
    data.center = {0.0f, 0.0f};
    data.I = 0.0f;
    rigidbody.body_->SetMassData(&data);
}

// ---------------------------------------------------------------------------------------------
// Transforms in, bodies out

void PhysicsWorld::SyncBody(Rigidbody& rigidbody) {
    b2Body* body = rigidbody.body_;
    const bool retyped = UpdateBodyType(rigidbody);
    const Transform& t = rigidbody.transform();
    const glm::vec3 position = t.position();
    rigidbody.syncedPosition_ = {position.x, position.z};
    rigidbody.syncedRotation_ = PlaneRotation(t.rotation());
    const bool moved = Moved(body->GetPosition(), rigidbody.syncedPosition_);
    if (moved || Turned(RotationOf(*body), rigidbody.syncedRotation_)) {
        body->SetTransform(ToB2(rigidbody.syncedPosition_), AngleOf(rigidbody.syncedRotation_));
        body->SetAwake(true);
        if (body->GetType() != b2_dynamicBody) MarkResting(*body);
    }
    // A teleport is no movement to draw in between; nor is the time a body spent kinematic.
    if (moved || retyped) rigidbody.currentStep_ = rigidbody.previousStep_ = rigidbody.syncedPosition_;
}

void PhysicsWorld::SyncCollider(Collider& collider) {
    const Chain chain = ChainOf(collider);
    if (!collider.fixture_ || chain.parents != collider.builtChain_) {
        // New parents may mean another body; a lost body leaves no fixture.
        if (!collider.fixture_ || FindBodyFor(collider) != collider.attached_) {
            Detach(collider);
            Attach(collider);
            return;
        }
        collider.builtChain_ = chain.parents;
    } else if (collider.attached_ && collider.builtChanges_ != 0 && chain.changes == collider.builtChanges_) {
        // Carried along by its body, as items in a stack are: its fixture moves with the body.
        return;
    }
    const ColliderShape shape = collider.Shape();
    const bool box = IsBox(shape);
    bool rebuild = !SameShape(shape, collider.builtShape_) || collider.isTrigger != collider.builtTrigger_;
    if (const Rigidbody* rigidbody = collider.attached_) {
        if (!rebuild) {
            const Local local =
                LocalTo(collider, *rigidbody, rigidbody->syncedPosition_, rigidbody->syncedRotation_, box);
            rebuild = Moved(local.offset, collider.builtOffset_) ||
                      (box && Turned(local.rotation, collider.builtRotation_));
        }
    } else if (!rebuild) {
        b2Body* body = collider.ownBody_;
        const glm::vec2 centre = WorldCentre(collider);
        // A circle's turn changes nothing; spinning zones need not touch the broad phase.
        const glm::vec2 rotation = box ? PlaneRotation(collider.transform().rotation()) : RotationOf(*body);
        if (Moved(body->GetPosition(), centre) || Turned(RotationOf(*body), rotation)) {
            body->SetTransform(ToB2(centre), AngleOf(rotation));
            MarkResting(collider);
        }
    }
    if (rebuild) {
        Detach(collider);
        Attach(collider);
    } else if (collider.attached_) {
        collider.builtChanges_ = chain.changes;
    }
}

bool PhysicsWorld::UpdateBodyType(Rigidbody& rigidbody) {
    b2Body* body = rigidbody.body_;
    b2BodyType type = b2_dynamicBody;
    if (rigidbody.isKinematic) {
        type = b2_staticBody;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (!f->IsSensor()) type = b2_kinematicBody;
        }
    }
    const b2BodyType was = body->GetType();
    if (was == type) return false;
    const glm::vec3 velocity = rigidbody.velocity();
    body->SetType(type);
    rigidbody.velocity_ = velocity;
    // A kinematic body moves by its transform only; a dynamic one carries on where it was.
    body->SetLinearVelocity(rigidbody.isKinematic ? b2Vec2(0, 0) : b2Vec2(velocity.x, velocity.z));
    ApplyMass(rigidbody);
    if (type == b2_dynamicBody) {
        const auto at =
            std::lower_bound(dynamic_.begin(), dynamic_.end(), rigidbody.serial_,
                             [](const Rigidbody* b, std::uint64_t serial) { return b->serial_ < serial; });
        dynamic_.insert(at, &rigidbody);
    } else if (was == b2_dynamicBody) {
        std::erase(dynamic_, &rigidbody);
    }
    if ((type == b2_dynamicBody) != (was == b2_dynamicBody)) MarkResting(*body);
    return true;
}

void PhysicsWorld::TransformChanged(Transform& transform) {
    changed_.push_back(&transform);
}

void PhysicsWorld::UpdateRide(Transform& transform) {
    if (transform.watcher() != this) return;
    const auto& users = *static_cast<const TransformUsers*>(transform.watchData());
    // Fixtures on a body move with it: a collider carried by a body that moved (or by what
    // carries the body) has nothing to bring into Box2D.
    const Transform* carrier = nullptr;
    if (!users.body) {
        for (const Collider* collider : users.colliders) {
            const Rigidbody* rigidbody = collider->fixture_ ? collider->attached_ : nullptr;
            const Transform* bodyTransform = rigidbody ? &rigidbody->gameObject().transform() : nullptr;
            if (!bodyTransform || (carrier && bodyTransform != carrier)) {
                carrier = nullptr;
                break;
            }
            carrier = bodyTransform;
        }
    }
    transform.IgnoreMovesFrom(carrier);
}

PhysicsWorld::TransformUsers& PhysicsWorld::WatchTransform(Transform& transform) {
    if (transform.watcher() == this) return *static_cast<TransformUsers*>(transform.watchData());
    std::unique_ptr<TransformUsers> users;
    if (spareUsers_.empty()) {
        users = std::make_unique<TransformUsers>();
    } else {
        users = std::move(spareUsers_.back());
        spareUsers_.pop_back();
    }
    TransformUsers& result = *users;
    users_.push_back(std::move(users));
    transform.Watch(this, &result);
    // Heard as a change, so the watch starts from a placement read back.
    changed_.push_back(&transform);
    return result;
}

void PhysicsWorld::UnwatchTransform(Transform& transform, const void* user) {
    if (transform.watcher() != this) return;
    auto& users = *static_cast<TransformUsers*>(transform.watchData());
    if (users.body == user) users.body = nullptr;
    std::erase_if(users.colliders, [user](const Collider* c) { return c == user; });
    if (users.body || !users.colliders.empty()) return;
    transform.Watch(nullptr);
    std::erase(changed_, &transform);
    const auto it =
        std::find_if(users_.begin(), users_.end(), [&](const auto& u) { return u.get() == &users; });
    if (it == users_.end()) return;
    spareUsers_.push_back(std::move(*it));
    *it = std::move(users_.back());
    users_.pop_back();
}

void PhysicsWorld::QueueCollider(Collider& collider) {
    if (collider.syncPending_ || !collider.registered_) return;
    collider.syncPending_ = true;
    pendingColliders_.push_back(&collider);
}

void PhysicsWorld::QueueBody(Rigidbody& rigidbody) {
    if (rigidbody.syncPending_ || !rigidbody.body_) return;
    rigidbody.syncPending_ = true;
    pendingBodies_.push_back(&rigidbody);
}

void PhysicsWorld::CollectChanged() {
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        Transform& transform = *changed_[i];
        const auto& users = *static_cast<const TransformUsers*>(transform.watchData());
        if (users.body) QueueBody(*users.body);
        for (Collider* collider : users.colliders)
            QueueCollider(*collider);
        transform.HearNextChange();
    }
    changed_.clear();
}

namespace {

// Whether walking the whole ordered list is cheaper than sorting the pending part of it.
bool CheaperToWalk(std::size_t pending, std::size_t all) {
    return pending * static_cast<std::size_t>(std::bit_width(pending)) >= all;
}

}  // namespace

void PhysicsWorld::SyncTransforms() {
    CollectChanged();
    // The order of a sync of everything: bodies in joining order, then colliders by serial, so
    // Box2D sees the same calls in the same order.
    if (!pendingBodies_.empty()) {
        syncingBodies_.swap(pendingBodies_);
        if (CheaperToWalk(syncingBodies_.size(), bodies_.size())) {
            syncingBodies_.clear();
            for (Rigidbody* rigidbody : bodies_) {
                if (rigidbody->syncPending_) syncingBodies_.push_back(rigidbody);
            }
        } else {
            std::sort(syncingBodies_.begin(), syncingBodies_.end(),
                      [](const Rigidbody* a, const Rigidbody* b) { return a->serial_ < b->serial_; });
        }
        for (Rigidbody* rigidbody : syncingBodies_) {
            rigidbody->syncPending_ = false;
            SyncBody(*rigidbody);
        }
        syncingBodies_.clear();
    }
    if (!pendingColliders_.empty()) {
        syncingColliders_.swap(pendingColliders_);
        if (CheaperToWalk(syncingColliders_.size(), colliders_.size())) {
            syncingColliders_.clear();
            for (Collider* collider : colliders_) {
                if (collider->syncPending_) syncingColliders_.push_back(collider);
            }
        } else {
            std::sort(syncingColliders_.begin(), syncingColliders_.end(),
                      [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
        }
        for (Collider* collider : syncingColliders_) {
            collider->syncPending_ = false;
            ++syncedColliders_;
            SyncCollider(*collider);
        }
        syncingColliders_.clear();
    }
}

void PhysicsWorld::SyncLayers(LayerMask mask) {
    if (mask == LayerMask::All()) {
        SyncTransforms();
        return;
    }
    CollectChanged();
    // Only what a query on `mask` can find: the colliders on those layers, and the bodies that
    // carry any (their fixtures move with them). The rest waits for the next sync, in its order.
    const auto carries = [mask](const Rigidbody* rigidbody) {
        for (b2Fixture* f = rigidbody->body_->GetFixtureList(); f; f = f->GetNext()) {
            // The record holds the layer, unless it lies outside the matrix.
            const int layer = LayerOf(*f);
            if (mask.Contains(layer >= 0 ? layer : ColliderOf(f)->layer())) return true;
        }
        return false;
    };
    syncingBodies_.clear();
    std::erase_if(pendingBodies_, [&](Rigidbody* rigidbody) {
        if (!carries(rigidbody)) return false;
        syncingBodies_.push_back(rigidbody);
        return true;
    });
    std::sort(syncingBodies_.begin(), syncingBodies_.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->serial_ < b->serial_; });
    for (Rigidbody* rigidbody : syncingBodies_) {
        rigidbody->syncPending_ = false;
        SyncBody(*rigidbody);
    }
    syncingBodies_.clear();
    syncingColliders_.clear();
    std::erase_if(pendingColliders_, [&](Collider* collider) {
        if (!mask.Contains(collider->layer())) return false;
        syncingColliders_.push_back(collider);
        return true;
    });
    std::sort(syncingColliders_.begin(), syncingColliders_.end(), SerialBefore);
    for (Collider* collider : syncingColliders_) {
        collider->syncPending_ = false;
        ++syncedColliders_;
        SyncCollider(*collider);
    }
    syncingColliders_.clear();
}

void PhysicsWorld::WriteBack() {
    const float dt = static_cast<float>(engine_.time().fixedDeltaTime);
    for (Rigidbody* rigidbody : dynamic_) {
        b2Body* body = rigidbody->body_;
        // The height part follows Box2D's own damping rule.
        rigidbody->velocity_.y *= 1.0f / (1.0f + dt * rigidbody->linearDamping_);
        const b2Vec2 p = body->GetPosition();
        rigidbody->previousStep_ = rigidbody->currentStep_;
        rigidbody->currentStep_ = {p.x, p.y};
        if (!body->IsAwake()) {
            // Put to sleep, maybe short of where its transform is: compare again.
            QueueBody(*rigidbody);
            continue;
        }
        Transform& t = rigidbody->transform();
        glm::vec3 position = t.position();
        if (position.x == p.x && position.z == p.y) {
            QueueBody(*rigidbody);
            continue;
        }
        position.x = p.x;
        position.z = p.y;
        const std::size_t heard = changed_.size();
        t.SetPosition(position);
        if (!SyncedByWriteBack(*rigidbody, heard, position)) QueueBody(*rigidbody);
    }
}

// A body the step moved and nothing else touched would be compared again on the next sync, and
// so would the colliders on its object, only to find that Box2D already is where the transform
// says. The same comparison is made here instead, while all of it is at hand; whatever changes
// before the next step is heard as usual and synced then. `heard` is the length of the list of
// changed transforms before the write-back set this body's transform to `written`.
bool PhysicsWorld::SyncedByWriteBack(Rigidbody& rigidbody, std::size_t heard, const glm::vec3& written) {
    Transform& t = rigidbody.transform();
    // Only this transform heard the write-back (nothing below it that watches), and it had heard
    // nothing since the last sync: its turn is the one synced last, and the colliders on its
    // object stand in their body's frame as they were built.
    if (changed_.size() != heard + 1 || changed_.back() != &t) return false;
    if (rigidbody.syncPending_ || rigidbody.isKinematic) return false;
    const b2Body& body = *rigidbody.body_;
    // Without a parent the transform holds what was written, to the bit.
    const glm::vec3 at = t.parent() ? t.position() : written;
    const glm::vec2 position{at.x, at.z};
    if (Moved(body.GetPosition(), position) || Turned(RotationOf(body), rigidbody.syncedRotation_))
        return false;
    const auto& users = *static_cast<const TransformUsers*>(t.watchData());
    for (const Collider* collider : users.colliders) {
        if (collider->syncPending_ || !collider->fixture_ || collider->attached_ != &rigidbody ||
            collider->builtChanges_ == 0) {
            return false;
        }
    }
    changed_.pop_back();
    t.HearNextChange();
    rigidbody.syncedPosition_ = position;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Where trigger pairs are looked for

bool PhysicsWorld::SerialBefore(const Collider* a, const Collider* b) {
    return a->serial_ < b->serial_;
}

void PhysicsWorld::MarkResting(Collider& collider) {
    if (collider.restingDirty_) return;
    collider.restingDirty_ = true;
    restingDirty_.push_back(&collider);
}

void PhysicsWorld::MarkResting(b2Body& body) {
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        MarkResting(*ColliderOf(f));
}

void PhysicsWorld::ForgetResting(Collider& collider) {
    if (collider.listenerProxy_ >= 0) {
        listeners_->DestroyProxy(collider.listenerProxy_);
        collider.listenerProxy_ = -1;
    }
    if (collider.restingDirty_) {
        std::erase(restingDirty_, &collider);
        collider.restingDirty_ = false;
    }
    std::erase_if(resting_, [&](const Found& f) { return f.a == &collider || f.b == &collider; });
}

void PhysicsWorld::UpdateListenerLeaf(Collider& collider) {
    const b2Fixture* fixture = collider.fixture_;
    const bool member = fixture && HearsTriggers(*fixture) && fixture->GetBody()->GetType() != b2_dynamicBody;
    if (!member) {
        if (collider.listenerProxy_ >= 0) listeners_->DestroyProxy(collider.listenerProxy_);
        collider.listenerProxy_ = -1;
    } else if (collider.listenerProxy_ < 0) {
        collider.listenerProxy_ = listeners_->CreateProxy(fixture->GetAABB(0), &collider);
    } else {
        listeners_->MoveProxy(collider.listenerProxy_, fixture->GetAABB(0), b2Vec2(0.0f, 0.0f));
    }
}

// The pairs of colliders that are not on dynamic bodies. Nothing but the world moves or rebuilds
// such a shape, so those it marked are looked at again and the pairs of the others still stand.
void PhysicsWorld::FindRestingPairs() {
    if (allResting_) {
        allResting_ = false;
        for (Collider* collider : colliders_) {
            if (collider->fixture_) MarkResting(*collider);
        }
    }
    if (restingDirty_.empty()) return;
    std::erase_if(resting_, [](const Found& f) { return f.a->restingDirty_ || f.b->restingDirty_; });
    for (Collider* collider : restingDirty_)
        UpdateListenerLeaf(*collider);
    const std::size_t kept = resting_.size();
    PairFinder finder(world_->GetContactManager().m_broadPhase, *listeners_, *this, resting_);
    for (Collider* collider : restingDirty_) {
        if (collider->fixture_ && collider->fixture_->GetBody()->GetType() != b2_dynamicBody)
            finder.Search(*collider);
    }
    for (Collider* collider : restingDirty_)
        collider->restingDirty_ = false;
    restingDirty_.clear();
    // Kept in the order of their keys (the pairs that stand are), so a step merges instead of
    // sorting them all again.
    if (resting_.size() == kept) return;
    std::sort(resting_.begin() + static_cast<std::ptrdiff_t>(kept), resting_.end(), KeyBefore);
    restingMerge_.clear();
    std::merge(resting_.begin(), resting_.begin() + static_cast<std::ptrdiff_t>(kept),
               resting_.begin() + static_cast<std::ptrdiff_t>(kept), resting_.end(),
               std::back_inserter(restingMerge_), KeyBefore);
    resting_.swap(restingMerge_);
}

void PhysicsWorld::ListenerAdded(GameObject& object) {
    for (const auto& component : object.components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || collider->world_ != this || !collider->fixture_) continue;
        // Box2D was told to keep no trigger contacts for it so far (setting the record has it
        // filter the fixture's contacts again).
        collider->fixture_->SetFilterData(
            RecordOf(object, collider->serial_, collider->attached_ != nullptr));
        MarkResting(*collider);
    }
}

void PhysicsWorld::LayerChanged(GameObject& object) {
    for (const auto& component : object.components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || collider->world_ != this || !collider->fixture_) continue;
        // Written in place: SetFilterData would also have Box2D filter the fixture's contacts
        // again, and a layer has always been read as it stands when Box2D filters, with contacts
        // already made kept.
        const_cast<b2Filter&>(collider->fixture_->GetFilterData()) =
            RecordOf(object, collider->serial_, collider->attached_ != nullptr);
        MarkResting(*collider);
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return;
    const std::uint32_t bitA = 1u << static_cast<unsigned>(a);
    const std::uint32_t bitB = 1u << static_cast<unsigned>(b);
    if (collide) {
        layerCollisions_[a] |= bitB;
        layerCollisions_[b] |= bitA;
    } else {
        layerCollisions_[a] &= ~bitB;
        layerCollisions_[b] &= ~bitA;
    }
    allResting_ = true;
    // Solid contacts already made on those layers are checked again.
    for (Collider* collider : colliders_) {
        if (collider->fixture_ && (collider->layer() == a || collider->layer() == b))
            collider->fixture_->Refilter();
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return true;
    return (layerCollisions_[a] >> static_cast<unsigned>(b) & 1u) != 0;
}

// ---------------------------------------------------------------------------------------------
// The step and the notifications

void PhysicsWorld::Step() {
    // A handler that asks for a step while this one is still delivering would re-enter Box2D.
    if (delivering_) return;
    SyncTransforms();
    world_->Step(static_cast<float>(engine_.time().fixedDeltaTime), kVelocityIterations, kPositionIterations);
    WriteBack();
    FindPairs();

    // Compare with the previous step; both lists are sorted. Leaves first, so a body that jumps
    // from one zone into another leaves the first before it enters the second.
    notes_.clear();
    std::size_t i = 0;
    for (Pair& pair : found_) {
        while (i < pairs_.size() && PairBefore(pairs_[i], pair)) {
            const Pair& gone = pairs_[i++];
            notes_.push_back({gone.a, gone.b, gone.serialA, gone.serialB, false, gone.toldA, gone.toldB});
        }
        if (i < pairs_.size() && !PairBefore(pair, pairs_[i])) {
            pair.toldA = pairs_[i].toldA;
            pair.toldB = pairs_[i].toldB;
            ++i;
        }
    }
    for (; i < pairs_.size(); ++i) {
        const Pair& gone = pairs_[i];
        notes_.push_back({gone.a, gone.b, gone.serialA, gone.serialB, false, gone.toldA, gone.toldB});
    }
    for (const Pair& pair : found_) {
        if (!pair.toldA && !pair.toldB)
            notes_.push_back({pair.a, pair.b, pair.serialA, pair.serialB, true, true, true});
    }
    pairs_.swap(found_);

    if (notes_.empty()) return;
    delivering_ = true;
    for (const Notification& note : notes_)
        Deliver(note, nullptr);
    notes_.clear();
    delivering_ = false;
}

void PhysicsWorld::FindPairs() {
    found_.clear();
    candidates_.clear();
    // The pairs with a dynamic body: Box2D has a contact for each whose shapes' margins overlap
    // after the step (the filter leaves out pairs nobody hears). Its own touching flags tell where
    // the shapes were before the step moved them, so each is tested again where it is now. Walked
    // body by body, which keeps each body's shapes at hand (a little faster than the world's list,
    // which runs in creation order); a contact of two dynamic bodies is taken from its first
    // fixture's body.
    for (Rigidbody* rigidbody : dynamic_) {
        const b2Body* self = rigidbody->body_;
        for (const b2ContactEdge* edge = self->GetContactList(); edge; edge = edge->next) {
            const b2Contact* contact = edge->contact;
            const b2Fixture* fixtureA = contact->GetFixtureA();
            const b2Fixture* fixtureB = contact->GetFixtureB();
            if (edge->other->GetType() == b2_dynamicBody && fixtureA->GetBody() != self) continue;
            if (!fixtureA->IsSensor() && !fixtureB->IsSensor()) continue;
            if (!HearsTriggers(*fixtureA) && !HearsTriggers(*fixtureB)) continue;
            if (!LayersCollide(LayerOf(*fixtureA), LayerOf(*fixtureB))) continue;
            if (!Overlap(*fixtureA->GetShape(), fixtureA->GetBody()->GetTransform(), *fixtureB->GetShape(),
                         fixtureB->GetBody()->GetTransform())) {
                continue;
            }
            candidates_.push_back(
                Candidate(const_cast<b2Fixture&>(*fixtureA), const_cast<b2Fixture&>(*fixtureB)));
        }
    }

    FindRestingPairs();

    // Delivered in the order of the serials, however they were found: the keys say it without a
    // look at the colliders. The resting pairs are in that order already.
    const auto unkeyed = [](const Found& f) { return f.key == 0; };
    const bool keyed = std::none_of(candidates_.begin(), candidates_.end(), unkeyed) &&
                       std::none_of(resting_.begin(), resting_.end(), unkeyed);
    if (keyed) {
        std::sort(candidates_.begin(), candidates_.end(), KeyBefore);
        auto moving = candidates_.begin();
        const auto add = [this](const Found& f) {
            found_.push_back({f.a, f.b, f.key >> 32, f.key & 0xFFFFFFFFu, false, false});
        };
        for (const Found& f : resting_) {
            for (; moving != candidates_.end() && moving->key < f.key; ++moving)
                add(*moving);
            add(f);
        }
        for (; moving != candidates_.end(); ++moving)
            add(*moving);
    } else {
        candidates_.insert(candidates_.end(), resting_.begin(), resting_.end());
        for (const Found& f : candidates_)
            found_.push_back({f.a, f.b, f.a->serial_, f.b->serial_, false, false});
        std::sort(found_.begin(), found_.end(),
                  [](const Pair& x, const Pair& y) { return PairBefore(x, y); });
    }
}

PhysicsWorld::Found PhysicsWorld::Candidate(b2Fixture& x, b2Fixture& y) {
    Collider* a = ColliderOf(&x);
    Collider* b = ColliderOf(&y);
    std::uint32_t serialA = SerialOf(x);
    std::uint32_t serialB = SerialOf(y);
    if (serialA == 0 || serialB == 0) {
        if (b->serial_ < a->serial_) std::swap(a, b);
        return {0, a, b};
    }
    if (serialB < serialA) {
        std::swap(a, b);
        std::swap(serialA, serialB);
    }
    return {static_cast<std::uint64_t>(serialA) << 32 | serialB, a, b};
}

PhysicsWorld::Pair* PhysicsWorld::FindPair(std::uint64_t serialA, std::uint64_t serialB) {
    const Pair key{nullptr, nullptr, serialA, serialB, false, false};
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                     [](const Pair& x, const Pair& y) { return PairBefore(x, y); });
    return it != pairs_.end() && it->serialA == serialA && it->serialB == serialB ? &*it : nullptr;
}

void PhysicsWorld::Deliver(const Notification& note, const Collider* leaving) {
    DeliverTo(note, true, leaving);
    DeliverTo(note, false, leaving);
}

void PhysicsWorld::DeliverTo(const Notification& note, bool toA, const Collider* leaving) {
    const Handle<Collider>& self = toA ? note.a : note.b;
    const Handle<Collider>& other = toA ? note.b : note.a;
    if (!self || !other) return;
    if (note.enter) {
        // An earlier handler may have ended the contact already; then neither side hears more.
        Pair* pair = FindPair(note.serialA, note.serialB);
        if (!pair) return;
        (toA ? pair->toldA : pair->toldB) = true;
    } else if (!(toA ? note.toA : note.toB)) {
        return;
    }
    Handle<GameObject> object(&self->gameObject());
    // The side being switched off hears of it too, though its object may already be inactive.
    const bool selfLeaving = self.get() == leaving;
    // Any call may destroy, deactivate or add components: look again before each one.
    for (std::size_t i = 0;; ++i) {
        if (!object || !self || !other) return;
        if (note.enter && !FindPair(note.serialA, note.serialB)) return;
        const auto& components = object->components();
        if (i >= components.size()) return;
        Component& component = *components[i];
        if (!component.enabled()) continue;
        if (!selfLeaving && !component.isActiveAndEnabled()) continue;
        if (note.enter) {
            component.OnTriggerEnter(*other);
        } else {
            component.OnTriggerExit(*other);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

std::size_t PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius,
                                        std::vector<Collider*>& results, LayerMask mask) {
    results.clear();
    if (!std::isfinite(radius) || radius < 0.0f || !std::isfinite(centre.x) || !std::isfinite(centre.z))
        return 0;
    SyncLayers(mask);
    b2CircleShape circle;
    circle.m_radius = radius;
    circle.m_p = {centre.x, centre.z};
    b2AABB box;
    box.lowerBound = {centre.x - radius, centre.z - radius};
    box.upperBound = {centre.x + radius, centre.z + radius};
    CircleQuery query(circle, mask, results);
    world_->QueryAABB(&query, box);
    std::sort(results.begin(), results.end(),
              [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    return results.size();
}

}  // namespace platform
