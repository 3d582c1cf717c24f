/*
 * Places virtual cameras in an engine, runs frames and checks the pose that the Cameras system
 * gives the main camera. View builds a camera object with a position, a priority and a blend time;
 * the tests then switch objects, change priorities or move targets and read liveCamera(), main()
 * and steadyPose(). The choice of the live view can be read at once, whereas the main pose is read
 * after RunFrames has updated it.
 */
#include <glm/glm.hpp>
#include <string>

#include "platform/CameraNoise.h"
#include "platform/Cameras.h"
#include "platform/VirtualCamera.h"
#include "support/TestWorld.h"

namespace {

using platform::CameraNoise;
using platform::Cameras;
using platform::VirtualCamera;

class CameraTest : public testing_support::TestWorld {
protected:
    Cameras& cameras = engine.System<Cameras>();

    // With `on` false the object ends up inactive, so a test can pick the moment the view is
    // switched on.
    VirtualCamera& View(const std::string& name, const glm::vec3& position, int priority, double blendTime,
                        bool on = true) {
        auto& object = engine.CreateObject(name);
        object.transform().SetPosition(position);
        auto& view = object.AddComponent<VirtualCamera>();
        view.priority = priority;
        view.blendTime = blendTime;
        object.SetActive(on);
        return view;
    }
    float MainX() const { return cameras.main().position.x; }
};

TEST_F(CameraTest, HighestPriorityIsLiveAndTheLatestSwitchedOnAmongEquals) {
    VirtualCamera& follow = View("Follow", {0, 0, 0}, 10, 0.0);
    EXPECT_EQ(cameras.liveCamera(), &follow);
    VirtualCamera& battle = View("Battle", {10, 0, 0}, 20, 0.0);
    VirtualCamera& island = View("Island", {20, 0, 0}, 20, 0.0);
    EXPECT_EQ(cameras.liveCamera(), &island);

    battle.gameObject().SetActive(false);
    battle.gameObject().SetActive(true);
    EXPECT_EQ(cameras.liveCamera(), &battle) << "switched on again, so now the latest";
    battle.SetEnabled(false);
    EXPECT_EQ(cameras.liveCamera(), &island);
    // A priority change takes effect without switching anything: battle is off and 5 is below
    // follow's 10, so follow is live.
    island.priority = 5;
    EXPECT_EQ(cameras.liveCamera(), &follow);

    auto& stand = engine.CreateObject("Main Camera");
    cameras.SetMainCameraObject(&stand);
    RunFrames(1);
    EXPECT_EQ(MainX(), 0.0f);
    EXPECT_TRUE(follow.isLive());
    EXPECT_EQ(stand.transform().position(), cameras.main().position);

    island.gameObject().SetActive(false);
    follow.gameObject().SetActive(false);
    RunFrames(1);
    EXPECT_EQ(cameras.liveCamera(), nullptr);
    EXPECT_EQ(MainX(), 0.0f) << "with no view on the main camera stays put";
}

TEST_F(CameraTest, BlendsInAndBackOutOverTheSwitchedViewsBlendTime) {
    VirtualCamera& follow = View("Follow", {0, 5, -5}, 10, 0.1);
    RunFrames(1);
    EXPECT_EQ(cameras.main().position, glm::vec3(0, 5, -5)) << "the first view is taken at once";

    VirtualCamera& focus = View("Focus", {10, 5, -5}, 20, 0.5, false);
    focus.gameObject().SetActive(true);
    RunFrames(1);
    EXPECT_EQ(MainX(), 0.0f) << "the blend starts from where the camera is";
    EXPECT_TRUE(cameras.isBlending());
    // The frame of the switch is the blend's start; 15 more frames are 0.25 s, half of 0.5 s, and
    // x is halfway from 0 to 10.
    RunFrames(15);
    EXPECT_NEAR(MainX(), 5.0f, 1e-4f) << "halfway in time is halfway with an ease in and out";
    RunFrames(15);
    EXPECT_EQ(MainX(), 10.0f);
    EXPECT_FALSE(cameras.isBlending());

    // Back out over the focus view's 0.5 s, not the follow view's 0.1 s.
    focus.gameObject().SetActive(false);
    EXPECT_EQ(cameras.liveCamera(), &follow);
    // One starting frame plus 15: on the follow view's 0.1 s the camera would already be back at
    // 0.
    RunFrames(16);
    EXPECT_NEAR(MainX(), 5.0f, 1e-4f);
    RunFrames(15);
    EXPECT_EQ(MainX(), 0.0f);
}

TEST_F(CameraTest, FollowViewStaysAboveAndBehindItsTargetAndLooksAtIt) {
    auto& player = engine.CreateObject("Player");
    player.transform().SetPosition({3, 0, 4});
    VirtualCamera& follow = View("Follow", {0, 0, 0}, 10, 0.5);
    follow.Follow(player.transform(), {0, 10, -8});
    RunFrames(1);
    // Target plus offset: (3, 0, 4) + (0, 10, -8).
    EXPECT_EQ(cameras.main().position, glm::vec3(3, 10, -4));
    // A view looks along its local +z, and the way back to the target is the negated offset (0,
    // -10, 8).
    const glm::vec3 forward = cameras.main().rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::length(forward - glm::normalize(glm::vec3(0, -10, 8))), 0.0f, 1e-5f);

    player.transform().SetPosition({6, 0, 4});
    RunFrames(1);
    EXPECT_EQ(cameras.main().position, glm::vec3(6, 10, -4)) << "no blend while the live view moves";

    engine.Destroy(&player);
    RunFrames(2);
    EXPECT_EQ(follow.followTarget(), nullptr);
    EXPECT_EQ(cameras.main().position, glm::vec3(0, 0, 0))
        << "a lost target leaves the view on its own transform";
}

TEST_F(CameraTest, NoiseShakesOnlyWhileItsAmplitudeGainIsAboveZero) {
    VirtualCamera& follow = View("Follow", {0, 5, -5}, 10, 0.5);
    auto& noise = follow.gameObject().AddComponent<CameraNoise>();
    noise.amplitudeGain = 0.0f;
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        // Exact equality: with zero gain the shaken pose must be the steady pose itself, not one
        // close to it.
        ASSERT_EQ(cameras.main().position, cameras.steadyPose().position);
        ASSERT_EQ(cameras.main().rotation, cameras.steadyPose().rotation);
    }

    noise.amplitudeGain = 2.0f;
    float largest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        largest = std::max(largest, glm::length(cameras.main().position - cameras.steadyPose().position));
    }
    EXPECT_GT(largest, 0.01f);
    // Each axis may move by at most positionAmplitude times the gain of 2, so the length of the
    // whole shift is at most sqrt(3) times that.
    EXPECT_LE(largest, std::sqrt(3.0f) * noise.positionAmplitude * 2.0f);
    EXPECT_EQ(cameras.steadyPose().position, glm::vec3(0, 5, -5)) << "the shake never moves the view itself";

    noise.amplitudeGain = 0.0f;
    RunFrames(1);
    EXPECT_EQ(cameras.main().position, glm::vec3(0, 5, -5));
}

}  // namespace
