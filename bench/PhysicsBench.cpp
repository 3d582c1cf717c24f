#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/PhysicsWorld.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"

namespace {

using platform::Collider;
using platform::Handle;

constexpr float kHalfIsland = 60.0f;  // the island is about 120 m across

// What the game's zones do on contact: keep the players inside.
struct InsideList : platform::Component {
    std::vector<Handle<Collider>> inside;
    long events = 0;
    InsideList() { inside.reserve(64); }
    void OnTriggerEnter(Collider& other) override {
        ++events;
        if (other.gameObject().CompareTag("Player")) inside.emplace_back(other);
    }
    void OnTriggerExit(Collider& other) override {
        ++events;
        std::erase(inside, Handle<Collider>(other));
    }
};

struct Scene {
    platform::Engine engine;
    std::vector<platform::Rigidbody*> bodies;
    std::vector<InsideList*> zones;

    Scene(int bodyCount, int zoneCount) {
        platform::Random random(7);
        auto anywhere = [&] {
            return glm::vec3(random.Range(-kHalfIsland, kHalfIsland), 0.0f,
                             random.Range(-kHalfIsland, kHalfIsland));
        };
        for (int i = 0; i < zoneCount; ++i) {
            auto& zone = engine.CreateObject("zone");
            zone.transform().SetPosition(anywhere());
            auto& collider = zone.AddComponent<platform::SphereCollider>();
            collider.SetRadius(3.0f);
            collider.isTrigger = true;
            zones.push_back(&zone.AddComponent<InsideList>());
        }
        for (int i = 0; i < bodyCount; ++i) {
            auto& character = engine.CreateObject("character");
            character.SetTag("Player");
            character.transform().SetPosition(anywhere());
            auto& body = character.AddComponent<platform::Rigidbody>();
            character.AddComponent<platform::SphereCollider>().SetRadius(0.5f);
            character.AddComponent<InsideList>();
            body.SetVelocity({random.Range(-5.0f, 5.0f), 0.0f, random.Range(-5.0f, 5.0f)});
            bodies.push_back(&body);
        }
    }

    // Characters turn back at the shore, as the game's steering would.
    void Steer() {
        for (platform::Rigidbody* body : bodies) {
            const glm::vec3 p = body->transform().position();
            glm::vec3 v = body->velocity();
            if ((p.x > kHalfIsland && v.x > 0) || (p.x < -kHalfIsland && v.x < 0)) v.x = -v.x;
            if ((p.z > kHalfIsland && v.z > 0) || (p.z < -kHalfIsland && v.z < 0)) v.z = -v.z;
            body->SetVelocity(v);
        }
    }
};

// One physics step of 500 moving characters among 100 trigger zones, notifications included.
void BM_PhysicsStepWithTriggers(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& world = scene.engine.System<platform::PhysicsWorld>();
    for (int i = 0; i < 50; ++i)
        world.Step();  // settle the first overlaps
    long events = 0;
    for (auto& zone : scene.zones)
        events -= zone->events;
    for (auto _ : state) {
        scene.Steer();
        world.Step();
    }
    for (auto& zone : scene.zones)
        events += zone->events;
    state.counters["zone events/step"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
    state.counters["pairs"] = static_cast<double>(world.touchingPairCount());
}
BENCHMARK(BM_PhysicsStepWithTriggers)->Args({500, 100})->Unit(benchmark::kMicrosecond);

// A harvesting character's reach query among the same colliders, into a reused list.
void BM_OverlapSphere(benchmark::State& state) {
    Scene scene(500, 100);
    auto& world = scene.engine.System<platform::PhysicsWorld>();
    world.Step();
    std::vector<Collider*> found;
    found.reserve(64);
    float x = -kHalfIsland;
    for (auto _ : state) {
        x = x > kHalfIsland ? -kHalfIsland : x + 1.3f;
        benchmark::DoNotOptimize(platform::Physics::OverlapSphere({x, 0.0f, x * 0.5f}, 3.0f, found));
    }
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// Characters carrying stacks as the game does: each item a child of the one below, six deep,
// a trigger on the carrier's body. Only the zones listen.
constexpr int kStackDepth = 6;
constexpr float kItemRadius = 0.25f;
constexpr float kCarrierRadius = 0.5f;
constexpr float kZoneRadius = 3.0f;
constexpr glm::vec2 kBackOffset{0.0f, -0.5f};

struct CarrierScene {
    platform::Engine engine;
    std::vector<platform::Rigidbody*> carriers;
    std::vector<InsideList*> zones;

    CarrierScene(int carrierCount, int zoneCount) {
        platform::Random random(11);
        auto anywhere = [&] {
            return glm::vec3(random.Range(-kHalfIsland, kHalfIsland), 0.0f,
                             random.Range(-kHalfIsland, kHalfIsland));
        };
        for (int i = 0; i < zoneCount; ++i) {
            auto& zone = engine.CreateObject("zone");
            zone.transform().SetPosition(anywhere());
            auto& collider = zone.AddComponent<platform::SphereCollider>();
            collider.SetRadius(kZoneRadius);
            collider.isTrigger = true;
            zones.push_back(&zone.AddComponent<InsideList>());
        }
        for (int i = 0; i < carrierCount; ++i) {
            auto& carrier = engine.CreateObject("carrier");
            carrier.SetTag("Player");
            carrier.transform().SetPosition(anywhere());
            auto& body = carrier.AddComponent<platform::Rigidbody>();
            carrier.AddComponent<platform::SphereCollider>().SetRadius(kCarrierRadius);
            platform::Transform* below = &carrier.transform();
            for (int level = 0; level < kStackDepth; ++level) {
                auto& item = engine.CreateObject("item", below);
                item.transform().SetLocalPosition(level == 0 ? glm::vec3(kBackOffset.x, 0.5f, kBackOffset.y)
                                                             : glm::vec3(0.0f, 0.3f, 0.0f));
                auto& collider = item.AddComponent<platform::SphereCollider>();
                collider.SetRadius(kItemRadius);
                collider.isTrigger = true;
                below = &item.transform();
            }
            body.SetVelocity({random.Range(-5.0f, 5.0f), 0.0f, random.Range(-5.0f, 5.0f)});
            carriers.push_back(&body);
        }
    }

    // A function of its own, like the raw scene's, so that a profiler can count it with the step.
    [[gnu::noinline]] void Steer() {
        for (platform::Rigidbody* body : carriers) {
            const glm::vec3 p = body->transform().position();
            glm::vec3 v = body->velocity();
            if ((p.x > kHalfIsland && v.x > 0) || (p.x < -kHalfIsland && v.x < 0)) v.x = -v.x;
            if ((p.z > kHalfIsland && v.z > 0) || (p.z < -kHalfIsland && v.z < 0)) v.z = -v.z;
            body->SetVelocity(v);
        }
    }
};

// One physics step of 200 characters with stacks six items deep among 100 listening zones.
void BM_PhysicsStepWithCarriedStacks(benchmark::State& state) {
    CarrierScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& world = scene.engine.System<platform::PhysicsWorld>();
    for (int i = 0; i < 50; ++i)
        world.Step();
    long events = 0;
    for (auto& zone : scene.zones)
        events -= zone->events;
    for (auto _ : state) {
        scene.Steer();
        world.Step();
    }
    for (auto& zone : scene.zones)
        events += zone->events;
    state.counters["zone events/step"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepWithCarriedStacks)->Args({200, 100})->Unit(benchmark::kMicrosecond);

// The same scene in Box2D alone: each carrier one dynamic body with its solid circle and its six
// item sensors, the zones static sensors. A contact listener collects the step's begins and ends
// into a list, as a game built on Box2D would, and after the step each zone keeps the carriers
// inside, as the engine scene's zones do. What the engine adds on top of this is its overhead.
struct ZoneEvent {
    b2Fixture* zone;
    b2Fixture* other;
    bool enter;
};

class ZoneListener final : public b2ContactListener {
public:
    std::vector<ZoneEvent> events;  // this step's
    ZoneListener() { events.reserve(256); }
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

private:
    void Record(b2Contact* contact, bool enter) {
        // Only the zones listen, as in the engine scene.
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (a->GetBody()->GetType() == b2_staticBody) {
            events.push_back({a, b, enter});
        } else if (b->GetBody()->GetType() == b2_staticBody) {
            events.push_back({b, a, enter});
        }
    }
};

// What a zone keeps: the carriers inside (a carrier's solid shape stands for the player).
struct RawZone {
    std::vector<b2Fixture*> inside;
    RawZone() { inside.reserve(64); }
};

// One step and the zones' bookkeeping, the counterpart of the engine's PhysicsWorld::Step (a
// function of its own, so that a profiler can count it alone). Returns the zone events.
[[gnu::noinline]] long RawZoneStep(b2World& world, ZoneListener& listener) {
    listener.events.clear();
    world.Step(0.02f, 8, 3);
    for (const ZoneEvent& event : listener.events) {
        auto& zone = *reinterpret_cast<RawZone*>(event.zone->GetBody()->GetUserData().pointer);
        if (event.enter) {
            if (!event.other->IsSensor()) zone.inside.push_back(event.other);
        } else {
            std::erase(zone.inside, event.other);
        }
    }
    return static_cast<long>(listener.events.size());
}

// The counterpart of CarrierScene::Steer.
[[gnu::noinline]] void RawSteer(const std::vector<b2Body*>& carriers) {
    for (b2Body* body : carriers) {
        const b2Vec2 p = body->GetPosition();
        b2Vec2 v = body->GetLinearVelocity();
        if ((p.x > kHalfIsland && v.x > 0) || (p.x < -kHalfIsland && v.x < 0)) v.x = -v.x;
        if ((p.y > kHalfIsland && v.y > 0) || (p.y < -kHalfIsland && v.y < 0)) v.y = -v.y;
        body->SetLinearVelocity(v);
    }
}

void BM_RawBox2DStepWithCarriedStacks(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    ZoneListener listener;
    world.SetContactListener(&listener);
    platform::Random random(11);
    auto anywhere = [&] {
        return b2Vec2(random.Range(-kHalfIsland, kHalfIsland), random.Range(-kHalfIsland, kHalfIsland));
    };
    std::vector<RawZone> zones(static_cast<std::size_t>(state.range(1)));
    for (int i = 0; i < state.range(1); ++i) {
        b2BodyDef def;
        def.position = anywhere();
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&zones[static_cast<std::size_t>(i)]);
        b2Body* zone = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kZoneRadius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = true;
        zone->CreateFixture(&fixture);
    }
    std::vector<b2Body*> carriers;
    for (int i = 0; i < state.range(0); ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.position = anywhere();
        b2Body* carrier = world.CreateBody(&def);
        b2CircleShape solid;
        solid.m_radius = kCarrierRadius;
        b2FixtureDef fixture;
        fixture.shape = &solid;
        fixture.friction = 0.0f;
        carrier->CreateFixture(&fixture);
        for (int level = 0; level < kStackDepth; ++level) {
            b2CircleShape item;
            item.m_radius = kItemRadius;
            item.m_p = {kBackOffset.x, kBackOffset.y};
            b2FixtureDef sensor;
            sensor.shape = &item;
            sensor.isSensor = true;
            carrier->CreateFixture(&sensor);
        }
        b2MassData mass{1.0f, {0.0f, 0.0f}, 0.0f};
        carrier->SetMassData(&mass);
        carrier->SetLinearVelocity({random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f)});
        carriers.push_back(carrier);
    }
    long events = 0;
    auto step = [&] { events += RawZoneStep(world, listener); };
    for (int i = 0; i < 50; ++i)
        step();
    const long before = events;
    for (auto _ : state) {
        RawSteer(carriers);
        step();
    }
    state.counters["zone events/step"] =
        benchmark::Counter(static_cast<double>(events - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RawBox2DStepWithCarriedStacks)->Args({200, 100})->Unit(benchmark::kMicrosecond);

}  // namespace
