/*
 * Puts view helpers through single frames of 1/60 s and compares each new position or facing with
 * a value worked out by hand. The follow and the position constraint cover a share of the
 * remaining way per frame, their rate times the frame time, so the expected numbers hold for that
 * frame length alone. Those tests use bare objects in an empty test world. The last test builds
 * the whole player instead and reads the outcome from the Cameras system, after giving the view
 * time to settle.
 */
#include <glm/glm.hpp>

#include "characters/CrewController.h"
#include "characters/CustomCameraFollow.h"
#include "characters/LookAtCameraConstraint.h"
#include "characters/PlayerWorld.h"
#include "characters/PositionConstraintWithLerp.h"
#include "platform/Cameras.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/VirtualCamera.h"

namespace {

using platform::GameObject;
using testing_support::PlayerWorld;
using testing_support::TestWorld;

class CameraFollowTest : public TestWorld {};

// The goal is the target's position plus the offset: (10, 5, 0) + (1, 2, -4) = (11, 7, -4). From
// (0, 1, 0) a tenth of the way gives (1.1, 1.6, -0.4). With isSetYReset the goal height is 0, so
// neither the target's height nor offset.y counts and y becomes 0.9.
TEST_F(CameraFollowTest, EasesTowardTheTargetPlusOffsetByTheFrameShare) {
    const struct {
        const char* name;
        bool isSetYReset;
        float expectedHeight;  // after one frame from height 1, target at height 5, offset.y 2
    } cases[] = {
        {"height follows", false, 1.0f + (7.0f - 1.0f) * 0.1f},
        {"height reset", true, 1.0f + (0.0f - 1.0f) * 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& character = engine.CreateObject("Character");
        CrewController& crew = character.AddComponent<CrewController>();
        character.transform().SetPosition({10.0f, 5.0f, 0.0f});
        GameObject& rig = engine.CreateObject("Rig");
        rig.transform().SetPosition({0.0f, 1.0f, 0.0f});
        CustomCameraFollow& follow = rig.AddComponent<CustomCameraFollow>();
        follow.Speed = 6.0f;  // a frame of 1/60 s covers 0.1 of the way
        follow.offset = {1.0f, 2.0f, -4.0f};
        follow.isSetYReset = c.isSetYReset;

        RunFrames(1);
        EXPECT_EQ(rig.transform().position(), glm::vec3(0.0f, 1.0f, 0.0f)) << "no target, no move";
        follow.SetTarget(&crew);
        RunFrames(1);
        const glm::vec3 p = rig.transform().position();
        EXPECT_NEAR(p.x, 1.1f, 1e-5f);
        EXPECT_NEAR(p.y, c.expectedHeight, 1e-5f);
        EXPECT_NEAR(p.z, -0.4f, 1e-5f);
        // 180 frames leave 0.9^180 of the way, far below the tolerance, so the rig must have
        // reached the goal height itself.
        RunSeconds(3.0);
        EXPECT_NEAR(rig.transform().position().y, c.isSetYReset ? 0.0f : 7.0f, 1e-3f);

        engine.Destroy(&character);
        RunFrames(1);
        // The resting place is read one frame after the destruction, so what happens within that
        // frame is left open; the five frames after it must not move the rig.
        const glm::vec3 left = rig.transform().position();
        RunFrames(5);
        EXPECT_EQ(rig.transform().position(), left) << "a destroyed target is not followed";
        engine.Destroy(&rig);
    }
}

// A character carried far in one frame (over the sea to an enemy island, under clouds) is cut
// to, not swept to; a run, however fast, is still eased.
TEST_F(CameraFollowTest, CutsToACarriedTargetAndEasesAfterARunningOne) {
    // The first two cases keep the usual share: 2 units moved give 0.2 after the frame. A share of
    // 1 means that the rig stands on its target in the same frame, so 60 units must lie beyond
    // kCutDistance.
    const struct {
        const char* name;
        float moved;
        float share;  // of the way covered in the frame
    } cases[] = {
        {"a step", 2.0f, 0.1f},
        {"just within the cut", CustomCameraFollow::kCutDistance - 0.5f, 0.1f},
        {"carried over the sea", 60.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& character = engine.CreateObject("Character");
        CrewController& crew = character.AddComponent<CrewController>();
        GameObject& rig = engine.CreateObject("Rig");
        CustomCameraFollow& follow = rig.AddComponent<CustomCameraFollow>();
        follow.Speed = 6.0f;
        follow.SetTarget(&crew);
        // Rig and character both start at the origin, so this frame leaves the view at rest on its
        // target. The distance seen in the next frame is then c.moved alone. The expected z also
        // relies on the default offset having no z part.
        RunFrames(1);
        character.transform().SetPosition({0.0f, 0.0f, c.moved});
        RunFrames(1);
        EXPECT_NEAR(rig.transform().position().z, c.moved * c.share, 1e-4f);
        engine.Destroy(&character);
        engine.Destroy(&rig);
        RunFrames(1);
    }
}

// Frames of 1/60 s, physics steps of 0.02 s: a view eased towards where the last step left the
// character would lurch on the one frame in six without a step. Eased towards where the character
// is drawn, it moves as evenly as the character.
TEST_F(CameraFollowTest, FollowsARunningBodyEvenlyFrameByFrame) {
    GameObject& character = engine.CreateObject("Character");
    CrewController& crew = character.AddComponent<CrewController>();
    character.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
    auto& body = character.AddComponent<platform::Rigidbody>();
    GameObject& rig = engine.CreateObject("Rig");
    CustomCameraFollow& follow = rig.AddComponent<CustomCameraFollow>();
    follow.SetTarget(&crew);
    // The velocity is set once and nothing steers afterwards, so the test needs the body to keep
    // its 4 units per second for all four seconds.
    ASSERT_TRUE(body.SetVelocity({4, 0, 0}));
    RunSeconds(3.0);  // the ease settles into following at the character's speed

    float last = rig.transform().position().x;
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        const float now = rig.transform().position().x;
        // At 4 units per second a physics step moves the body by 0.08, and six frames hold five
        // steps: 5 * 0.08 = 0.4 = 6 * 4/60. Following the raw steps would mean a goal that jumps
        // by 0.08 five times and then stands still; the tolerance of 0.002 is there to catch that
        // rhythm. The constant lag behind the character does not matter, since only differences
        // between frames are compared.
        EXPECT_NEAR(now - last, 4.0f / 60.0f, 0.002f) << "frame " << frame;
        last = now;
    }
}

TEST_F(CameraFollowTest, PositionConstraintSnapsAtStartThenEases) {
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({4.0f, 0.0f, 4.0f});
    GameObject& label = engine.CreateObject("Label");
    PositionConstraintWithLerp& constraint = label.AddComponent<PositionConstraintWithLerp>();
    constraint.SetTarget(&target.transform());
    constraint.offset = {0.0f, 2.0f, 0.0f};
    constraint.smoothFactor = 30.0f;  // half the way per frame of 1/60 s
    // The first frame has to land exactly on target plus offset. Easing from the origin at half
    // the way would give (2, 1, 2) instead, and the label would be seen sliding in.
    RunFrames(1);
    EXPECT_EQ(label.transform().position(), glm::vec3(4.0f, 2.0f, 4.0f));
    target.transform().SetPosition({8.0f, 0.0f, 4.0f});
    RunFrames(1);
    // Half of the way from 4 to 8 is 6, which shows that the snap applies to the first frame only.
    EXPECT_NEAR(label.transform().position().x, 6.0f, 1e-5f);
}

TEST_F(CameraFollowTest, LookAtCameraFacesTheMainCamera) {
    GameObject& stand = engine.CreateObject("MainCamera");
    stand.transform().SetPosition({0.0f, 10.0f, -10.0f});
    // The stand has no camera component. Being registered as the main camera object is enough for
    // the constraint to find it, and that has to happen before the frame runs.
    engine.System<platform::Cameras>().SetMainCameraObject(&stand);
    GameObject& icon = engine.CreateObject("Icon");
    icon.transform().SetPosition({0.0f, 0.0f, 0.0f});
    icon.AddComponent<LookAtCameraConstraint>();
    RunFrames(1);
    // Forward must point from the icon to the camera's position, about (0, 0.707, -0.707),
    // whatever way the camera itself is turned.
    EXPECT_NEAR(glm::length(icon.transform().forward() - glm::normalize(glm::vec3(0, 10, -10))), 0.0f, 1e-5f);
}

class PlayerCameraTest : public PlayerWorld {};

TEST_F(PlayerCameraTest, TheFollowViewStaysAboveAndBehindTheRunningPlayer) {
    settings["movementSpeed"] = 100;
    ASSERT_NO_FATAL_FAILURE(Build({0.0f, 0.0f, 0.0f}));
    const auto* layout = engine.assets().Find<content::PlayerSettings>(content::kPlayerSettingsAsset);
    ASSERT_NE(layout, nullptr);
    platform::Cameras& cameras = engine.System<platform::Cameras>();
    ASSERT_NE(cameras.liveCamera(), nullptr);
    EXPECT_EQ(cameras.liveCamera()->gameObject().name(), content::kFollowCamera);
    // The player is built at the origin, so the view has to stand at the bare offset from the
    // beginning, with no easing in from elsewhere.
    EXPECT_NEAR(glm::length(cameras.main().position - layout->cameraOffset), 0.0f, 1e-4f);

    engine.input().Hold({1.0f, 0.0f});
    RunSeconds(1.0);
    engine.input().Release();
    // Letting go of the stick does not brake the body, which has no damping. Without this line the
    // player would run on and the view would keep trailing instead of coming to rest.
    body->SetVelocity(glm::vec3(0.0f));
    RunSeconds(3.0);
    // The player's height is multiplied away, so the view's height is cameraOffset.y alone. A
    // player at (5, 0.3, 0) would give (5, 0, 0) plus the offset.
    const glm::vec3 expected = player->transform().position() * glm::vec3(1, 0, 1) + layout->cameraOffset;
    EXPECT_NEAR(glm::length(cameras.main().position - expected), 0.0f, 1e-2f);
    const glm::vec3 look = cameras.main().rotation * glm::vec3(0, 0, 1);
    EXPECT_LT(look.y, 0.0f) << "looking down";
    // From the offset, the way back to the player's ground point is -cameraOffset. The view
    // direction is therefore the same wherever the player stands.
    EXPECT_NEAR(glm::length(glm::normalize(-layout->cameraOffset) - look), 0.0f, 1e-4f);
    ASSERT_NE(cameras.mainCameraObject(), nullptr);
}

}  // namespace
