/*
 * Steps particle effects and mesh renderers through a test world's engine and checks the state
 * that drawing would read: particle positions and velocities, materials, visibility and matrices.
 * The particle tests build an effect with a shared helper, adjust its settings, call Play or Emit
 * and run frames of 1/60 s, so expected counts and distances follow from frame numbers. The
 * renderer tests run no frames, because their results can be read straight after each call.
 */
#include <glm/glm.hpp>
#include <vector>

#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "support/TestWorld.h"

namespace {

using platform::Handle;
using platform::Material;
using platform::Materials;
using platform::MeshRenderer;
using platform::ParticleEffect;
using platform::PrimitiveShape;

class RenderStateTest : public testing_support::TestWorld {
protected:
    // Built the way a template builds it: settings first, then Awake and OnEnable.
    ParticleEffect& Effect() {
        engine.BeginBuild();
        auto& effect = engine.CreateObject("Smoke").AddComponent<ParticleEffect>();
        // Has to be set before EndBuild, so that OnEnable finds it and each test decides when
        // emission starts.
        effect.playOnEnable = false;
        effect.burstCount = 12;
        effect.lifetime = 0.5f;
        effect.speed = 2.0f;
        effect.spreadAngle = 180.0f;
        engine.EndBuild();
        return effect;
    }
};

TEST_F(RenderStateTest, BurstLeavesWhereTheEffectIsAndDiesAfterItsLifetime) {
    ParticleEffect& effect = Effect();
    ASSERT_TRUE(effect.Play());
    effect.transform().SetPosition({5, 0, 0});  // moved right after Play, as a spawned effect is
    EXPECT_TRUE(effect.isPlaying());
    // The burst leaves during the first frame, not inside Play, so the position set in between is
    // where the particles start. They have not moved yet at the end of that frame.
    RunFrames(1);
    ASSERT_EQ(effect.particleCount(), 12u);
    for (const auto& p : effect.particles()) {
        EXPECT_EQ(p.position, glm::vec3(5, 0, 0));
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-5f);
    }
    // A lifetime of 0.5 s is 30 frames. These 29 bring the age to 29/60 s and the distance to 2 *
    // 29 / 60, about 0.967; one frame more reaches 0.5 s and removes the particles.
    RunFrames(29);
    EXPECT_EQ(effect.particleCount(), 12u);
    EXPECT_NEAR(glm::length(effect.particles()[0].position - glm::vec3(5, 0, 0)), 2.0f * 29 / 60, 1e-4f);
    EXPECT_TRUE(effect.isPlaying());
    RunFrames(1);
    EXPECT_EQ(effect.particleCount(), 0u) << "0.5 s after they left";
    EXPECT_FALSE(effect.isPlaying()) << "a one-shot effect stops by itself";
}

TEST_F(RenderStateTest, EffectsDrawNothingFromTheGamesRandomSequence) {
    // A copy taken before the effects exist. If creating an effect or emitting drew from the
    // engine's generator, the two would no longer agree on the next number.
    platform::Random untouched = engine.random();
    ParticleEffect& a = Effect();
    ParticleEffect& b = Effect();
    a.Emit(1);
    b.Emit(1);
    EXPECT_EQ(engine.random().NextU64(), untouched.NextU64());
    EXPECT_NE(a.particles()[0].velocity, b.particles()[0].velocity)
        << "each effect has a sequence of its own";
}

TEST_F(RenderStateTest, EmissionFollowsDirectionRateAndLimits) {
    ParticleEffect& jet = Effect();
    jet.spreadAngle = 0.0f;
    jet.direction = {0, 0, 1};
    jet.transform().SetEulerAngles({0, 90, 0});  // object forward is now world +x
    jet.Emit(3);
    ASSERT_EQ(jet.particleCount(), 3u) << "Emit is immediate";
    EXPECT_NEAR(glm::length(jet.particles()[0].velocity - glm::vec3(2, 0, 0)), 0.0f, 1e-5f);
    // The limit counts living particles: 3 are in flight, so 2 of the 10 requested fit and the
    // rest are dropped.
    jet.maxParticles = 5;
    jet.Emit(10);
    EXPECT_EQ(jet.particleCount(), 5u);
    EXPECT_FALSE(jet.isPlaying());

    ParticleEffect& fountain = Effect();
    fountain.burstCount = 0;
    fountain.looping = true;
    fountain.emissionRate = 30.0f;
    fountain.lifetime = 10.0f;
    fountain.Play();
    // One second at 30 per second gives 30 particles. The lifetime of 10 s keeps any from dying,
    // here and in the ten frames after Stop.
    RunFrames(60);
    EXPECT_NEAR(static_cast<double>(fountain.particleCount()), 30.0, 1.0);
    EXPECT_TRUE(fountain.isPlaying()) << "a looping effect plays until stopped";
    fountain.Stop();
    const auto flying = fountain.particleCount();
    RunFrames(10);
    EXPECT_EQ(fountain.particleCount(), flying) << "stopping ends emission, not the particles in flight";

    ParticleEffect& once = Effect();
    once.destroyWhenDone = true;
    once.Play();
    const Handle<platform::GameObject> object(once.gameObject());
    // One frame for the burst to leave and 30 for its lifetime; the handle then turns false
    // because the object is gone.
    RunFrames(31);
    EXPECT_FALSE(object);
}

TEST_F(RenderStateTest, EveryRendererTakesTheHitMaterialAndGetsItsOwnBack) {
    Materials& materials = Materials::In(engine.assets());
    const Material* body = materials.Add({"Body", {0.2f, 0.5f, 0.9f, 1.0f}, {}});
    const Material* head = materials.Add({"Head", {0.9f, 0.8f, 0.6f, 1.0f}, {}});
    const Material* hit = materials.Add({"Hit", {1, 0, 0, 1}, {0.5f, 0, 0}});
    ASSERT_TRUE(body && head && hit);
    EXPECT_EQ(materials.Add({"Hit", {0, 1, 0, 1}, {}}), nullptr) << "a taken name registers nothing";
    EXPECT_EQ(materials.Add({"", {}, {}}), nullptr);
    EXPECT_EQ(materials.Find("Hit")->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(&Materials::In(engine.assets()), &materials);

    auto& crew = engine.CreateObject("Crew");
    crew.AddComponent<MeshRenderer>(PrimitiveShape::Capsule, body);
    auto& headObject = engine.CreateObject("Head", &crew.transform());
    headObject.AddComponent<MeshRenderer>(PrimitiveShape::Sphere, head);
    headObject.AddComponent<MeshRenderer>(PrimitiveShape::Box);

    std::vector<MeshRenderer*> renderers;
    crew.GetComponentsInChildren(renderers);
    // The list starts with the object's own renderer, followed by the child's two in the order
    // they were added. The indices below rely on this.
    ASSERT_EQ(renderers.size(), 3u);
    std::vector<const Material*> own;
    for (MeshRenderer* r : renderers)
        own.push_back(r->material());
    for (MeshRenderer* r : renderers)
        r->SetMaterial(materials.Find("Hit"));
    for (MeshRenderer* r : renderers)
        EXPECT_EQ(r->material(), hit);
    for (std::size_t i = 0; i < renderers.size(); ++i)
        renderers[i]->SetMaterial(own[i]);
    EXPECT_EQ(renderers[0]->material(), body);
    // The box was created without a material, so putting its own back means SetMaterial has to
    // accept null.
    EXPECT_EQ(renderers[2]->material(), nullptr);

    headObject.SetActive(false);
    EXPECT_TRUE(renderers[0]->visible());
    EXPECT_FALSE(renderers[1]->visible());
}

TEST_F(RenderStateTest, MeshSitsRelativeToItsObject) {
    auto& object = engine.CreateObject("Tower");
    object.transform().SetPosition({1, 0, 0});
    object.transform().SetLocalScale(glm::vec3(2.0f));
    auto& mesh = object.AddComponent<MeshRenderer>(PrimitiveShape::Cylinder);
    mesh.localOffset = {0, 1, 0};
    mesh.localScale = {1, 3, 1};
    const glm::mat4 m = mesh.meshToWorld();
    // The object's scale also applies to the offset: 1 up becomes 2, then the position adds 1 in
    // x. The top lies at 0.5 * 3 + 1 = 2.5 before scaling, hence 5.
    EXPECT_EQ(glm::vec3(m * glm::vec4(0, 0, 0, 1)), glm::vec3(1, 2, 0));
    EXPECT_EQ(glm::vec3(m * glm::vec4(0, 0.5f, 0, 1)), glm::vec3(1, 5, 0))
        << "top of a mesh 3 tall, scaled 2";
}

}  // namespace
