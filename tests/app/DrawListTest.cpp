/*
 * Builds small scenes in a test engine, has DrawList::Collect turn them into lists of things to
 * draw, and checks those lists. Meshes are grouped by shape and by opaque or transparent, with
 * floors and shadows kept apart and particles added as boxes. The lists are a snapshot, so a test
 * that changes the scene or lets time pass must call Collect again before reading them.
 * ShadowReach and PoseFor are also checked directly, without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "app/DrawList.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackItem.h"
#include "support/TestWorld.h"

namespace {

using app::DrawList;
using platform::GameObject;
using platform::MeshRenderer;
using platform::PrimitiveShape;

class DrawListTest : public testing_support::TestWorld {
protected:
    DrawList list;

    // A null material is allowed; such a mesh is drawn in DrawList::kDefaultColor.
    MeshRenderer& Mesh(GameObject& object, PrimitiveShape shape,
                       const platform::Material* material = nullptr) {
        return object.AddComponent<MeshRenderer>(shape, material);
    }
    // The emission is the same for every paint and differs in each channel, so a dropped or
    // swapped channel would be noticed. The alpha in `color` decides between opaque, transparent
    // and not drawn.
    const platform::Material* Paint(const char* name, glm::vec4 color) {
        return platform::Materials::In(engine.assets()).Add({name, color, {0.1f, 0.2f, 0.3f}});
    }
    // A loose item the way the item templates make one: a trigger sphere on a kinematic body.
    GameObject& Item(const char* name, glm::vec3 position, platform::Transform* parent = nullptr) {
        GameObject& item = engine.CreateObject(name, parent);
        // This sets the world position, even under a parent, so callers pass scene coordinates for
        // carried items too.
        item.transform().SetPosition(position);
        item.AddComponent<StackItem>();
        item.AddComponent<platform::SphereCollider>().SetRadius(0.2f);
        item.AddComponent<platform::Rigidbody>().isKinematic = true;
        Mesh(item, PrimitiveShape::Cylinder);
        return item;
    }
};

TEST_F(DrawListTest, SortsVisibleRenderersByShapeMaterialAndFloor) {
    const platform::Material* glass = Paint("Glass", {0.5f, 0.8f, 1.0f, 0.4f});
    const platform::Material* wood = Paint("Wood", {0.5f, 0.3f, 0.1f, 1.0f});
    GameObject& crate = engine.CreateObject("Crate");
    crate.transform().SetPosition({2, 0, 3});
    MeshRenderer& box = Mesh(crate, PrimitiveShape::Box, wood);
    // An uneven scale on the renderer itself, so the model matrix checked below must include it
    // and not just the object's transform.
    box.localScale = {2, 1, 1};
    Mesh(engine.CreateObject("Window"), PrimitiveShape::Plane, glass);
    Mesh(engine.CreateObject("Plain"), PrimitiveShape::Sphere);
    GameObject& hidden = engine.CreateObject("Hidden");
    Mesh(hidden, PrimitiveShape::Sphere);
    hidden.SetActive(false);
    Mesh(engine.CreateObject("Switched off"), PrimitiveShape::Cone).SetEnabled(false);
    Mesh(engine.CreateObject("Invisible"), PrimitiveShape::Capsule, Paint("Gone", {1, 1, 1, 0}));
    // Shares shape and material with the crate but has to land in floors(), which is why the
    // opaque boxes still number one.
    Mesh(engine.CreateObject("Ground"), PrimitiveShape::Box, wood).localScale = {64, 1, 64};

    list.Collect(engine);
    ASSERT_EQ(list.opaque(PrimitiveShape::Box).size(), 1u);
    const app::MeshInstance& drawn = list.opaque(PrimitiveShape::Box)[0];
    EXPECT_EQ(drawn.model, box.meshToWorld());
    EXPECT_EQ(drawn.color, wood->color);
    EXPECT_EQ(glm::vec3(drawn.emission), wood->emission);
    EXPECT_EQ(list.transparent(PrimitiveShape::Plane).size(), 1u);
    ASSERT_EQ(list.opaque(PrimitiveShape::Sphere).size(), 1u) << "the hidden one is left out";
    EXPECT_EQ(list.opaque(PrimitiveShape::Sphere)[0].color, DrawList::kDefaultColor);
    EXPECT_TRUE(list.opaque(PrimitiveShape::Cone).empty());
    EXPECT_TRUE(list.transparent(PrimitiveShape::Capsule).empty());
    EXPECT_EQ(list.floors().size(), 1u);
    // Crate, window, plain sphere and ground: the floor counts as an instance, while the hidden,
    // disabled and fully transparent meshes do not.
    EXPECT_EQ(list.instanceCount(), 4u);

    // A second collection replaces the first.
    crate.SetActive(false);
    list.Collect(engine);
    EXPECT_TRUE(list.opaque(PrimitiveShape::Box).empty());
}

TEST_F(DrawListTest, ShadowsFallUnderCharactersAndLooseItemsOnly) {
    GameObject& player = engine.CreateObject("Player");
    player.transform().SetPosition({1, 0, 1});
    player.AddComponent<platform::Rigidbody>();
    player.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
    GameObject& bag = engine.CreateObject("Bag", &player.transform());
    // Being below the player in the hierarchy is what denies it a shadow; its height of 1.2 would
    // still allow one.
    Item("Carried", {1, 1.2f, 0.5f}, &bag.transform());
    Item("Loose", {5, 0, 5});
    Item("Flying", {8, 3, 8});
    Item("Out at sea", {40, -0.3f, 0});
    Item("Far up", {0, 7, 0});
    Mesh(engine.CreateObject("Rock"), PrimitiveShape::Sphere);  // scenery casts none

    list.Collect(engine);
    const auto& shadows = list.shadows();
    // Strength falls linearly with height over 6 m: at 3 m it is 1 - 3/6 = 0.5, and at 7 m nothing
    // is left.
    ASSERT_EQ(shadows.size(), 3u) << "player, loose and flying; not the carried, the sunk or the far one";
    // Strongest first, each on the ground under its caster.
    EXPECT_EQ(shadows[0].strength, 1.0f);
    EXPECT_EQ(shadows[1].strength, 1.0f);
    EXPECT_NEAR(shadows[2].strength, 0.5f, 1e-5f) << "3 m up of a 6 m fade";
    EXPECT_EQ(shadows[2].position, glm::vec3(8, DrawList::kGroundHeight, 8));
    EXPECT_GT(shadows[2].radius, 0.2f * 1.25f) << "a shadow spreads as its caster rises";
    // The player's shadow and the loose item's tie at strength 1, so the player's is found by its
    // x position and not by index. Its radius is 0.4 * 1.25 = 0.5.
    for (const auto& shadow : shadows) {
        if (shadow.position.x == 1.0f) {
            EXPECT_NEAR(shadow.radius, 0.5f, 1e-5f) << "the body's radius and a rim";
        }
    }
}

TEST_F(DrawListTest, AShadowUnderAStrongerOneIsLeftOut) {
    // A pile: every coin casts a shadow onto the same spot, the lowest the darkest.
    for (int i = 0; i < 8; ++i)
        Item("Coin", {0, 0.1f * static_cast<float>(i), 0});
    Item("Beside the pile", {1.5f, 0, 0});
    Item("Over its edge", {0.15f, 0.5f, 0});
    list.Collect(engine);
    const auto& shadows = list.shadows();
    ASSERT_EQ(shadows.size(), 3u) << "the pile's lowest coin, the one beside it, the one over its edge";
    // The lowest coin and the one beside the pile both have strength 1, so these checks also need
    // ties to keep the order of creation. The coin over the edge comes last, at 1 - 0.5/6, about
    // 0.92.
    EXPECT_EQ(shadows[0].position, glm::vec3(0, DrawList::kGroundHeight, 0));
    EXPECT_EQ(shadows[0].strength, 1.0f);
    EXPECT_EQ(shadows[1].position.x, 1.5f);
    EXPECT_EQ(shadows[2].position.x, 0.15f) << "its rim reaches out of the pile's shadow";
}

TEST(ShadowReach, EndsWhereTheWindowStopsDrawing) {
    // The same curve as GLSL's smoothstep. With radius 2, a shadow keeps its full alpha out to 0.7
    // and has half of it at 1.35, where x is 0.675 and t is 0.5.
    const auto smoothstep = [](float e0, float e1, float x) {
        const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    for (const float strength : {1.0f, 0.6f, 0.2f, 0.05f}) {
        // Reach is the distance from the centre at which alpha has dropped to kShadowLeastAlpha.
        // Putting it back into the fade curve must therefore give that alpha again.
        const float reach = DrawList::ShadowReach({{}, 2.0f, strength});
        ASSERT_GT(reach, 0.0f) << strength;
        const float alpha =
            strength * DrawList::kShadowCentreAlpha * (1.0f - smoothstep(0.35f, 1.0f, reach / 2.0f));
        EXPECT_NEAR(alpha, DrawList::kShadowLeastAlpha, 1e-4f) << strength;
    }
    // At this strength even the centre stays below the least alpha, while 0.05 above still has a
    // reach.
    EXPECT_EQ(DrawList::ShadowReach({{}, 2.0f, 0.04f}), 0.0f) << "too faint to draw anywhere";
}

TEST_F(DrawListTest, TheAnimatorsStatePosesEverythingBelowIt) {
    auto controller = std::make_shared<platform::AnimatorController>("Walker");
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true);
    controller->AddState("Dead", 1.0);
    engine.BeginBuild();
    GameObject& root = engine.CreateObject("Walker");
    GameObject& model = engine.CreateObject("Model", &root.transform());
    auto& animator = model.AddComponent<platform::Animator>(controller);
    GameObject& body = engine.CreateObject("Body", &model.transform());
    // Unposed, the body's centre is at (0, 0.5, 0); the checks below measure the poses against
    // that point.
    Mesh(body, PrimitiveShape::Capsule).localOffset = {0, 0.5f, 0};
    Mesh(root, PrimitiveShape::Box);  // beside the model, not under it
    engine.EndBuild();

    // The pose goes into the matrices during Collect, so each reading collects afresh. Column 3 of
    // a glm matrix holds the translation.
    const auto bodyAt = [&] {
        list.Collect(engine);
        return glm::vec3(list.opaque(PrimitiveShape::Capsule).at(0).model[3]);
    };
    RunFrames(1);
    ASSERT_TRUE(animator.Play("Run", 0.25f));
    const glm::vec3 running = bodyAt();
    EXPECT_GT(running.y, 0.5f) << "a stride lifts the body";
    EXPECT_GT(running.z, 0.0f) << "and leans it forward";
    EXPECT_EQ(list.opaque(PrimitiveShape::Box).at(0).model, glm::mat4(1.0f))
        << "the box is not under the model";

    ASSERT_TRUE(animator.Play("Dead", 1.0f));
    const glm::vec3 lying = bodyAt();
    EXPECT_LT(lying.y, 0.1f);
    // A quarter turn backward about the model's origin takes (0, 0.5, 0) to (0, 0, -0.5), hence a
    // low y and a z near -0.5.
    EXPECT_LT(lying.z, -0.4f) << "fallen backward";

    EXPECT_EQ(DrawList::PoseFor(platform::Animator()), glm::mat4(1.0f)) << "no controller, no pose";
}

// A character running at constant speed, with something on its back, in frames of 1/60 s: the
// physics steps every 0.02 s, yet both are drawn the same distance further every frame, and the
// shadow goes with them.
TEST_F(DrawListTest, AMovingBodyAndWhatItCarriesAreDrawnBetweenPhysicsSteps) {
    GameObject& runner = engine.CreateObject("Runner");
    runner.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
    auto& body = runner.AddComponent<platform::Rigidbody>();
    Mesh(runner, PrimitiveShape::Capsule);
    GameObject& pack = engine.CreateObject("Pack", &runner.transform());
    pack.transform().SetLocalPosition({0, 1, -0.5f});
    Mesh(pack, PrimitiveShape::Box);
    ASSERT_TRUE(body.SetVelocity({0, 0, 3}));
    // Ten frames are about 0.167 s, or eight physics steps, so there are earlier steps to draw
    // between when measuring starts.
    RunFrames(10);

    const auto drawnZ = [&](PrimitiveShape shape) {
        list.Collect(engine);
        return list.opaque(shape).at(0).model[3].z;
    };
    float runnerZ = drawnZ(PrimitiveShape::Capsule);
    for (int frame = 0; frame < 30; ++frame) {
        RunFrames(1);
        const float nowRunner = drawnZ(PrimitiveShape::Capsule);
        const float nowPack = drawnZ(PrimitiveShape::Box);
        // The expected advance is 3/60 = 0.05 a frame. Drawn at the raw physics position, the
        // runner would move 0.06 in most frames and not at all in others, far outside the
        // tolerance.
        EXPECT_NEAR(nowRunner - runnerZ, 3.0f / 60.0f, 1e-3f) << "frame " << frame;
        // The pack has no body of its own, so it must take over its parent's smoothed position;
        // otherwise this gap would waver.
        EXPECT_NEAR(nowPack - nowRunner, -0.5f, 1e-4f) << "frame " << frame;
        ASSERT_EQ(list.shadows().size(), 1u);
        EXPECT_NEAR(list.shadows()[0].position.z, nowRunner, 1e-4f);
        runnerZ = nowRunner;
    }
}

TEST_F(DrawListTest, ParticlesAreDrawnAsSmallChipsThatShrink) {
    engine.BeginBuild();
    auto& effect = engine.CreateObject("Sparks").AddComponent<platform::ParticleEffect>();
    // Turned off so that the three particles from Emit are the only ones counted.
    effect.playOnEnable = false;
    effect.lifetime = 1.0f;
    effect.size = 0.2f;
    effect.color = {1.0f, 0.5f, 0.0f, 1.0f};
    engine.EndBuild();
    effect.Emit(3);
    list.Collect(engine);
    EXPECT_EQ(list.particleCount(), 3u);
    ASSERT_EQ(list.opaque(PrimitiveShape::Box).size(), 3u);
    // The length of the matrix's first column is the chip's size along its own x axis, whatever
    // way it is turned.
    const float fresh = glm::length(glm::vec3(list.opaque(PrimitiveShape::Box)[0].model[0]));
    EXPECT_NEAR(fresh, 0.2f, 1e-5f);
    // Half the lifetime of 1 s: the chips have shrunk but are still alive, so index 0 remains
    // valid.
    RunSeconds(0.5);
    list.Collect(engine);
    EXPECT_LT(glm::length(glm::vec3(list.opaque(PrimitiveShape::Box)[0].model[0])), fresh);
}

}  // namespace
