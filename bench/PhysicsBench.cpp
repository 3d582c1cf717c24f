#include <benchmark/benchmark.h>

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

}  // namespace
