/*
 * Builds walkable surfaces from ground and obstacle boxes, sends agents across them and checks
 * where they go, how they stop and what they report meanwhile. A walking test adds boxes, builds
 * the surface, places agents, gives them destinations and runs frames until the arrival wait ends,
 * checking after a frame that nobody stands in an obstacle. Later tests change the geometry after
 * a build and follow the update, which spreads over several frames unless the ground outgrows the
 * tiles. Distances are mostly measured in plan, with height checked apart.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/WalkableSurface.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::NavAgent;
using platform::NavGeometry;
using platform::WalkableSurface;
using Kind = platform::NavGeometry::Kind;

// Serves as the origin and as the velocity of a standing agent. Comparisons with it have no
// tolerance, so a stopped agent has to report a true zero.
constexpr glm::vec3 kZero(0.0f);

// Leaves height out, so a target above or below the ground counts as no farther away: (3, 9, 4) is
// 5 from the origin.
float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The wait the game's characters use after setting a destination.
bool ArrivalWaitEnds(const NavAgent& agent) {
    // The distance is read only once no path is pending. An agent that has no path counts as
    // arrived as well, so a refused order or a lost surface cannot keep a waiting character
    // forever.
    return !agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance &&
           (!agent.hasPath() || agent.velocity() == kZero);
}

// Ground boxes have their tops at y = 0 unless said otherwise.
GameObject& AddBox(platform::Engine& engine, Kind kind, const glm::vec3& position, const glm::vec3& size,
                   float yawDegrees = 0.0f) {
    GameObject& box = engine.CreateObject(kind == Kind::Ground ? "ground" : "obstacle");
    // The position is the centre of the box, not its base. It is set before the component is
    // added, so the geometry finds its object already placed and turned.
    box.transform().SetPosition(position);
    box.transform().SetRotation(platform::EulerDegrees({0.0f, yawDegrees, 0.0f}));
    box.AddComponent<NavGeometry>(kind, size);
    return box;
}

GameObject& AddGround(platform::Engine& engine, const glm::vec3& centre, float width, float depth) {
    // Half the thickness of 1 is taken off, so `centre` names the middle of the top face: ground
    // at y 0 has its box centred at y -0.5.
    return AddBox(engine, Kind::Ground, centre - glm::vec3(0.0f, 0.5f, 0.0f), {width, 1.0f, depth});
}

// Whether a point is inside an obstacle's footprint, seen from above.
bool Inside(const GameObject& obstacle, const glm::vec3& point) {
    // Working in the box's own axes makes a turned box as easy as a straight one. The comparison
    // is strict, so a point on the edge is outside, and the object must carry a NavGeometry.
    const glm::vec3 local = obstacle.transform().InverseTransformPoint(point);
    const glm::vec3 half = obstacle.GetComponent<NavGeometry>()->size * 0.5f;
    return std::abs(local.x) < half.x && std::abs(local.z) < half.z;
}

class NavigationTest : public testing_support::TestWorld {
protected:
    // The engine hands out the same surface each time, so settings changed through this helper
    // hold for a later Build.
    WalkableSurface& surface() { return engine.System<WalkableSurface>(); }

    NavAgent& AddAgent(const glm::vec3& at, float stoppingDistance = 0.2f) {
        GameObject& object = engine.CreateObject("agent");
        // The object is placed before it gets its agent: where a surface exists, the agent joins
        // it at this spot as soon as it is added.
        object.transform().SetPosition(at);
        auto& agent = object.AddComponent<NavAgent>();
        agent.stoppingDistance = stoppingDistance;
        return agent;
    }

    // Frames until the arrival wait ends (0: at once), or -1 after `maxFrames`. `everyFrame` sees each
    // frame's result.
    int RunUntilArrived(const NavAgent& agent, int maxFrames, const std::function<void()>& everyFrame = {}) {
        // The check comes before each frame, and `<=` still accepts an arrival brought about by
        // frame number maxFrames. Callers demand a result above 0, which rules out both a timeout
        // and an agent that never had to walk.
        for (int frame = 0; frame <= maxFrames; ++frame) {
            if (ArrivalWaitEnds(agent)) return frame;
            RunFrames(1);
            if (everyFrame) everyFrame();
        }
        return -1;
    }

    // Every agent given, checked against every obstacle given, after every frame.
    std::function<void()> NeverInside(const std::vector<NavAgent*>& agents,
                                      const std::vector<GameObject*>& obstacles) {
        // Copies the lists but not the objects behind them, which must outlive the returned
        // function. A failed ASSERT leaves only this lambda, so the caller's loop runs on.
        return [agents, obstacles, this] {
            for (const NavAgent* agent : agents) {
                for (const GameObject* obstacle : obstacles) {
                    const glm::vec3 p = agent->transform().position();
                    ASSERT_FALSE(Inside(*obstacle, p))
                        << "frame " << engine.time().frameCount << " at " << p.x << ", " << p.z;
                }
            }
        };
    }
};

// --- Walking ----------------------------------------------------------------------------------

// The game waits for arrival in a routine, resumed after the agents have moved.
struct Traveller : platform::Component {
    NavAgent* agent = nullptr;
    // -1 until the routine has passed its last wait; the test loop uses it as its end condition.
    int arrivedAtFrame = -1;
    // The target is taken by value because the routine outlives the call that starts it, and a
    // reference could dangle by its next resumption. The destination is set while StartRoutine
    // runs, so the agent has a path right afterwards.
    platform::Routine WalkTo(glm::vec3 target) {
        agent->SetDestination(target);
        // The same three conditions as the arrival wait above, but passed one after the other:
        // each is dropped once it has held, instead of all having to hold in one frame.
        co_await platform::WaitUntil([this] { return !agent->pathPending(); });
        co_await platform::WaitUntil(
            [this] { return agent->remainingDistance() <= agent->stoppingDistance; });
        co_await platform::WaitUntil([this] { return !agent->hasPath() || agent->velocity() == kZero; });
        arrivedAtFrame = static_cast<int>(engine().time().frameCount);
    }
};

TEST_F(NavigationTest, WalksAroundAnObstacleAndStopsDeadWithinTheStoppingDistance) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    // Ten long and turned by 20 degrees, the wall lies across the straight line from start to
    // target.
    GameObject& wall = AddBox(engine, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, {1.5f, 2.0f, 10.0f}, 20.0f);
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    NavAgent& agent = AddAgent({-6.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.isOnSurface());
    auto& traveller = agent.gameObject().AddComponent<Traveller>();
    traveller.agent = &agent;
    const glm::vec3 target(6.0f, 0.0f, 0.5f);
    traveller.StartRoutine(traveller.WalkTo(target));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(glm::length(agent.desiredVelocity()), 0.0f) << "wanted at once, not from the next frame";

    float walked = 0.0f;
    int facingChecks = 0;
    glm::vec3 last = agent.transform().position();
    const auto noEntry = NeverInside({&agent}, {&wall});
    for (int frame = 0; frame < 600 && traveller.arrivedAtFrame < 0; ++frame) {
        RunFrames(1);
        noEntry();
        const glm::vec3 p = agent.transform().position();
        walked += Planar(p, last);
        last = p;
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
        const glm::vec3 v = agent.velocity();
        // The direction of a very small velocity says little about facing, so slow frames are left
        // out. A dot product of 0.999 allows about 2.6 degrees, and the counter proves that the
        // check ran at all.
        if (glm::length(v) > 1.0f) {
            EXPECT_GT(glm::dot(agent.transform().forward(), glm::normalize(v)), 0.999f)
                << "faces where it walks";
            ++facingChecks;
        }
    }

    ASSERT_GE(traveller.arrivedAtFrame, 0) << "the arrival wait never ended";
    EXPECT_GT(facingChecks, 0);
    // The straight way is about 12.01 long, so the agent has to have covered more than 13.01.
    EXPECT_GT(walked, Planar(target, {-6.0f, 0.0f, 0.0f}) + 1.0f) << "went round the wall, not through it";
    EXPECT_EQ(agent.velocity(), kZero);
    EXPECT_EQ(agent.desiredVelocity(), kZero);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance);
    // Even without a path the remaining distance is the real gap to the target, not a flat zero.
    EXPECT_NEAR(agent.remainingDistance(), Planar(agent.transform().position(), target), 1e-3f);

    const glm::vec3 stoppedAt = agent.transform().position();
    RunFrames(30);
    // Exact equality: no creeping or settling during the thirty frames after arrival.
    EXPECT_EQ(agent.transform().position(), stoppedAt);
    EXPECT_TRUE(ArrivalWaitEnds(agent));
}

TEST_F(NavigationTest, ZeroStoppingDistanceEndsExactlyOnTheDestination) {
    AddGround(engine, kZero, 20.0f, 20.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-4.0f, 0.0f, 0.0f}, 0.0f);
    const glm::vec3 target(3.0f, 0.0f, 2.0f);
    ASSERT_TRUE(agent.SetDestination(target));
    ASSERT_GT(RunUntilArrived(agent, 600), 0);
    // With a stopping distance of 0 the arrival wait can end only at a remaining distance of
    // exactly 0. The position itself is allowed 6 cm.
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_NEAR(Planar(agent.transform().position(), target), 0.0f, 0.06f);
}

TEST_F(NavigationTest, SpeedAndAccelerationSetThePace) {
    AddGround(engine, kZero, 40.0f, 10.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-15.0f, 0.0f, 0.0f});
    agent.speed = 2.0f;
    agent.acceleration = 4.0f;
    agent.SetDestination({15.0f, 0.0f, 0.0f});
    RunFrames(15);  // 0.25 s: still speeding up
    // Acceleration 4 over 0.25 s gives 1.0, half the speed limit.
    EXPECT_NEAR(glm::length(agent.velocity()), 1.0f, 0.1f);
    RunFrames(60);
    // The limit of 2 is reached after 0.5 s, about 30 frames, so after 75 frames the agent must be
    // holding it without overshoot.
    EXPECT_NEAR(glm::length(agent.velocity()), 2.0f, 1e-3f);
    EXPECT_NEAR(agent.remainingDistance(), Planar(agent.transform().position(), {15.0f, 0.0f, 0.0f}), 1e-3f);
}

// --- Orders -------------------------------------------------------------------------------------

TEST_F(NavigationTest, NewDestinationWhileWalkingReplacesTheOldOne) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent(kZero);
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(30);
    // Makes sure the first order was really being carried out when the second one arrives.
    ASSERT_GT(agent.transform().position().x, 0.5f);

    const glm::vec3 second(-5.0f, 0.0f, 8.0f);
    ASSERT_TRUE(agent.SetDestination(second));
    EXPECT_NEAR(Planar(agent.destination(), second), 0.0f, 1e-4f);
    ASSERT_GT(RunUntilArrived(agent, 600), 0);
    EXPECT_LE(Planar(agent.transform().position(), second), agent.stoppingDistance + 1e-4f);
}

TEST_F(NavigationTest, SameDestinationEveryFrameArrivesAndThenWantsToStayPut) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent(kZero, 0.5f);
    const glm::vec3 slot(6.0f, 0.0f, -3.0f);
    int frames = 0;
    do {
        // Repeating the same order each frame must not set the agent back; if it began afresh each
        // time, it would never get up to speed and the loop would run out.
        ASSERT_TRUE(agent.SetDestination(slot));
        RunFrames(1);
    } while (++frames < 600 && !ArrivalWaitEnds(agent));
    ASSERT_LT(frames, 600);
    // The slot is about 6.7 away, so an end within 60 frames would mean that the wait broke off
    // early.
    ASSERT_GT(frames, 60);
    const glm::vec3 stoppedAt = agent.transform().position();
    for (int i = 0; i < 10; ++i) {
        agent.SetDestination(slot);
        // Repeating the order after arrival must not stir the agent, not even as a wish to move
        // before the next frame.
        EXPECT_EQ(agent.desiredVelocity(), kZero);
        RunFrames(1);
    }
    EXPECT_EQ(agent.transform().position(), stoppedAt);
}

TEST_F(NavigationTest, DestinationWithinTheStoppingDistanceStopsAtOnce) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent(kZero, 1.0f);
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(40);
    ASSERT_GT(glm::length(agent.velocity()), 1.0f);

    const glm::vec3 here = agent.transform().position();
    // 0.6 is less than the stopping distance of 1.0, so there is nothing to walk. The speed is
    // lost within the call, before any frame runs.
    ASSERT_TRUE(agent.SetDestination(here + glm::vec3(0.0f, 0.0f, 0.6f)));
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    EXPECT_EQ(agent.velocity(), kZero);
    EXPECT_FALSE(agent.hasPath());
    RunFrames(5);
    EXPECT_EQ(agent.transform().position(), here);
}

TEST_F(NavigationTest, ResetPathStopsWhereTheAgentIs) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent(kZero, 0.1f);
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(30);
    // Takes effect within the call: the wait ends and the velocity is zero before another frame
    // has passed.
    agent.ResetPath();
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    EXPECT_EQ(agent.velocity(), kZero);
    const glm::vec3 here = agent.transform().position();
    RunFrames(10);
    EXPECT_EQ(agent.transform().position(), here);
}

// --- Destinations it cannot reach ----------------------------------------------------------------

struct UnreachableCase {
    const char* name;
    glm::vec3 target;
    // After the agent stopped: how far from the target at most (the nearest reachable point is
    // about this far away).
    float closestApproach;
    // GoogleTest finds this function and prints the case by name instead of dumping its bytes.
    friend void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreachableTest : public NavigationTest, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableTest, EndsAtTheNearestReachablePoint) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    AddGround(engine, {24.0f, 0.0f, 0.0f}, 6.0f, 6.0f);  // an islet 6 m off the east shore
    // Covers x -3 to 3 and z -11 to -5, with the first case's target inside it.
    GameObject& block = AddBox(engine, Kind::Obstacle, {0.0f, 1.0f, -8.0f}, {6.0f, 2.0f, 6.0f});
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    NavAgent& agent = AddAgent({-8.0f, 0.0f, 5.0f});
    const glm::vec3 target = GetParam().target;

    ASSERT_TRUE(agent.SetDestination(target));
    // The order is accepted, but the destination reported is the replacement, not the point asked
    // for.
    EXPECT_GT(Planar(agent.destination(), target), 0.4f) << "heads for a reachable point instead";
    ASSERT_GT(RunUntilArrived(agent, 900, NeverInside({&agent}, {&block})), 0);
    EXPECT_EQ(agent.velocity(), kZero);
    EXPECT_FALSE(agent.hasPath());
    const glm::vec3 end = agent.transform().position();
    EXPECT_LE(Planar(end, target), GetParam().closestApproach);
    EXPECT_LE(std::abs(end.x), 15.0f) << "still on the main ground";
    EXPECT_LE(std::abs(end.z), 15.0f);
}

// Inside the block the nearest side is 2.5 from the target, and the islet's centre is 9 from the
// main shore at x 15. Each limit adds room for the agent's radius and its stopping distance.
INSTANTIATE_TEST_SUITE_P(NavigationTest, UnreachableTest,
                         ::testing::Values(UnreachableCase{"InsideAnObstacle", {0.5f, 0.0f, -8.0f}, 4.2f},
                                           UnreachableCase{
                                               "OnGroundNotConnected", {24.0f, 0.0f, 0.0f}, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, DestinationOffTheSurfaceSnapsNearbyAndIsRefusedFarAway) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent(kZero);

    ASSERT_TRUE(agent.SetDestination({19.0f, -2.0f, 3.0f})) << "4 m past the shore";
    EXPECT_NEAR(agent.destination().x, 14.3f, 0.3f) << "the shore, less the agent radius";
    EXPECT_NEAR(agent.destination().z, 3.0f, 0.1f);
    ASSERT_GT(RunUntilArrived(agent, 900), 0);
    EXPECT_LE(Planar(agent.transform().position(), agent.destination()), agent.stoppingDistance);

    // Refused: the agent keeps doing what it did.
    const glm::vec3 idleAt = agent.transform().position();
    // Unlike the point 4 m out, this one has no surface near enough to snap to, so the call
    // returns false and changes nothing.
    EXPECT_FALSE(agent.SetDestination({300.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    RunFrames(10);
    EXPECT_EQ(agent.transform().position(), idleAt);

    const glm::vec3 next(-10.0f, 0.0f, 0.0f);
    agent.SetDestination(next);
    RunFrames(10);
    // Directly above walkable ground but 100 up: height counts in the search for a nearby point.
    // The walk already under way goes on to its old target.
    EXPECT_FALSE(agent.SetDestination({0.0f, 100.0f, 0.0f}));
    EXPECT_TRUE(agent.hasPath());
    ASSERT_GT(RunUntilArrived(agent, 900), 0);
    EXPECT_LE(Planar(agent.transform().position(), next), agent.stoppingDistance + 1e-4f);
}

// --- Teleporting and moving by hand ------------------------------------------------------------

TEST_F(NavigationTest, WarpTeleportsOntoTheSurfaceAndClearsThePath) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    GameObject& block = AddBox(engine, Kind::Obstacle, {0.0f, 1.0f, 8.0f}, {4.0f, 2.0f, 4.0f});
    surface().Build();
    NavAgent& agent = AddAgent({-10.0f, 0.0f, -10.0f});
    agent.SetDestination({10.0f, 0.0f, -10.0f});
    RunFrames(20);

    // Given 1.5 above the ground, the agent is set down on it, and its walk is cancelled.
    ASSERT_TRUE(agent.Warp({5.0f, 1.5f, 5.0f}));
    EXPECT_NEAR(glm::length(agent.transform().position() - glm::vec3(5.0f, 0.0f, 5.0f)), 0.0f, 0.05f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), kZero);
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    RunFrames(10);
    EXPECT_NEAR(glm::length(agent.transform().position() - glm::vec3(5.0f, 0.0f, 5.0f)), 0.0f, 0.05f);

    // Lies inside the block, which covers z 6 to 10.
    ASSERT_TRUE(agent.Warp({0.0f, 0.0f, 8.5f}));
    EXPECT_FALSE(Inside(block, agent.transform().position())) << "set down beside the obstacle";

    // Nowhere near the surface: the object goes there, the agent is off the surface.
    const glm::vec3 faraway(200.0f, 0.0f, 0.0f);
    // A failed warp still moves the object, so false means "off the surface" and not "nothing
    // happened". Orders are then refused until a later warp finds the surface again.
    EXPECT_FALSE(agent.Warp(faraway));
    EXPECT_EQ(agent.transform().position(), faraway);
    EXPECT_FALSE(agent.isOnSurface());
    EXPECT_FALSE(agent.SetDestination(kZero));
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    RunFrames(10);
    EXPECT_EQ(agent.transform().position(), faraway);

    EXPECT_TRUE(agent.Warp({1.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(agent.SetDestination({-5.0f, 0.0f, 0.0f}));
    EXPECT_GT(RunUntilArrived(agent, 600), 0);
}

TEST_F(NavigationTest, MovingTheObjectByHandMovesTheAgentAndKeepsItsDestination) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-10.0f, 0.0f, 0.0f});
    const glm::vec3 target(10.0f, 0.0f, 0.0f);
    agent.SetDestination(target);
    RunFrames(10);

    // Written straight to the transform, past the agent. The next frame has to take this as the
    // new start, drop it from 0.5 to the ground and keep the old destination.
    agent.transform().SetPosition({0.0f, 0.5f, 10.0f});
    RunFrames(1);
    const glm::vec3 p = agent.transform().position();
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_GT(p.z, 9.5f) << "walks on from where it was put";
    EXPECT_TRUE(agent.hasPath());
    ASSERT_GT(RunUntilArrived(agent, 900), 0);
    EXPECT_LE(Planar(agent.transform().position(), target), agent.stoppingDistance + 1e-4f);

    // Placed, then sent, in the same frame: the path starts from the new place.
    agent.transform().SetPosition({10.0f, 0.0f, -10.0f});
    agent.SetDestination({10.0f, 0.0f, -9.0f});
    // The way from the new place is 1 long. A path still starting from where the agent had
    // stopped, near (10, 0, 0), would be about 9.
    EXPECT_LT(agent.remainingDistance(), 1.5f);
}

// --- Switching agents on and off ---------------------------------------------------------------

struct SwitchCase {
    const char* name;
    // Switches the agent on or off; the cases do it through the component or through its whole
    // object, with the same outcome expected.
    std::function<void(NavAgent&, bool)> setOn;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class SwitchTest : public NavigationTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, OffTakesTheAgentOffTheSurfaceAndKeepsItsPlace) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-10.0f, 0.0f, 0.0f});
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(30);

    // Off means off the surface at once: path and velocity are gone and new orders are refused,
    // while the object stays where it is.
    GetParam().setOn(agent, false);
    const glm::vec3 here = agent.transform().position();
    EXPECT_FALSE(agent.isOnSurface());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), kZero);
    EXPECT_FALSE(agent.SetDestination(kZero));
    RunFrames(20);
    EXPECT_EQ(agent.transform().position(), here);

    // Back on the surface within the call, at the same spot. The former destination is not
    // resumed, so a new order has to follow.
    GetParam().setOn(agent, true);
    EXPECT_TRUE(agent.isOnSurface());
    EXPECT_FALSE(agent.hasPath()) << "the old path is gone";
    EXPECT_NEAR(Planar(agent.transform().position(), here), 0.0f, 1e-4f);
    const glm::vec3 target(0.0f, 0.0f, 10.0f);
    ASSERT_TRUE(agent.SetDestination(target));
    ASSERT_GT(RunUntilArrived(agent, 900), 0);
    EXPECT_LE(Planar(agent.transform().position(), target), agent.stoppingDistance + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    NavigationTest, SwitchTest,
    ::testing::Values(SwitchCase{"Component", [](NavAgent& a, bool on) { a.SetEnabled(on); }},
                      SwitchCase{"Object", [](NavAgent& a, bool on) { a.gameObject().SetActive(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The surface itself ------------------------------------------------------------------------

struct SurfaceCase {
    const char* name;
    // Fills an empty engine with boxes; the test itself then builds the surface.
    std::function<void(platform::Engine&)> build;
    glm::vec3 probe;
    bool walkable;  // the probe is on the surface (its nearest point is itself)
    float height;   // of the surface at the probe, when walkable
    friend void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceTest : public NavigationTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTest, FollowsTheGeometry) {
    GetParam().build(engine);
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    const glm::vec3 probe = GetParam().probe;
    // A walkable probe is its own nearest point. Elsewhere the result is pushed aside, and more
    // than 0.3 in plan counts as "not walkable"; the case's height is not read then.
    const auto nearest = surface().NearestPoint(probe);
    ASSERT_TRUE(nearest.has_value());
    if (GetParam().walkable) {
        EXPECT_NEAR(Planar(*nearest, probe), 0.0f, 1e-3f);
        EXPECT_NEAR(nearest->y, GetParam().height, 0.05f);
    } else {
        EXPECT_GT(Planar(*nearest, probe), 0.3f);
    }
}

// Has the signature of SurfaceCase::build, so cases can name it directly or call it before adding
// their own boxes.
void Field(platform::Engine& e) {
    AddGround(e, kZero, 30.0f, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(
    NavigationTest, SurfaceTest,
    ::testing::Values(
        SurfaceCase{"OpenGround", Field, {3.0f, 0.0f, -4.0f}, true, 0.0f},
        SurfaceCase{"GroundEdgeKeepsTheAgentRadiusClear", Field, {14.8f, 0.0f, 0.0f}, false, 0.0f},
        SurfaceCase{"ScaledGroundCoversItsScale",
                    [](platform::Engine& e) {
                        // A unit box scaled to 20 by 10 reaches 10 along x and 5 along z: (9, 4)
                        // is on it, while (0, 6) in the next case is past its edge.
                        AddBox(e, Kind::Ground, {0.0f, -0.5f, 0.0f}, glm::vec3(1.0f))
                            .transform()
                            .SetLocalScale({20.0f, 1.0f, 10.0f});
                    },
                    {9.0f, 0.0f, 4.0f},
                    true,
                    0.0f},
        SurfaceCase{"ScaledGroundEndsAtItsScale",
                    [](platform::Engine& e) {
                        AddBox(e, Kind::Ground, {0.0f, -0.5f, 0.0f}, glm::vec3(1.0f))
                            .transform()
                            .SetLocalScale({20.0f, 1.0f, 10.0f});
                    },
                    {0.0f, 0.0f, 6.0f},
                    false,
                    0.0f},
        SurfaceCase{"RotatedGroundTurnsWithIt",
                    [](platform::Engine& e) {
                        // Yaw 45 turns the long axis towards +x and -z. The probe lies on it, 9.9
                        // from the centre and within the half length of 15; unturned, the ground
                        // would end at z -2.
                        AddBox(e, Kind::Ground, {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 4.0f}, 45.0f);
                    },
                    {7.0f, 0.0f, -7.0f},
                    true,
                    0.0f},
        SurfaceCase{"RotatedObstacleCutsItsTurnedFootprint",
                    [](platform::Engine& e) {
                        Field(e);
                        // The probe lies on the turned long axis, 4.95 from the centre, where the
                        // obstacle reaches 6.
                        AddBox(e, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, {12.0f, 2.0f, 1.0f}, 45.0f);
                    },
                    {3.5f, 0.0f, -3.5f},
                    false,
                    0.0f},
        SurfaceCase{"RotatedObstacleLeavesTheRestWalkable",
                    [](platform::Engine& e) {
                        Field(e);
                        // An unturned obstacle would cover (4, 0). Turned by 45 degrees, its axis
                        // passes 2.8 away from the probe.
                        AddBox(e, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, {12.0f, 2.0f, 1.0f}, 45.0f);
                    },
                    {4.0f, 0.0f, 0.0f},
                    true,
                    0.0f},
        SurfaceCase{"ScaledObstacleCutsItsScale",
                    [](platform::Engine& e) {
                        Field(e);
                        // Scaled to 8 along x the obstacle reaches 4, so it covers x 3; without
                        // its scale it would end at 0.5.
                        AddBox(e, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f))
                            .transform()
                            .SetLocalScale({8.0f, 2.0f, 2.0f});
                    },
                    {3.0f, 0.0f, 0.0f},
                    false,
                    0.0f},
        SurfaceCase{"ObstacleHighOverheadLeavesTheFloor",
                    [](platform::Engine& e) {
                        Field(e);
                        // Centred at 4 and 2 high, the box has its underside at 3, which leaves
                        // headroom below.
                        AddBox(e, Kind::Obstacle, {0.0f, 4.0f, 0.0f}, {6.0f, 2.0f, 6.0f});
                    },
                    {0.0f, 0.0f, 0.0f},
                    true,
                    0.0f},
        SurfaceCase{"RaisedGroundIsWalkableOnTop",
                    [](platform::Engine& e) {
                        Field(e);
                        AddBox(e, Kind::Ground, {0.0f, 0.5f, 0.0f}, {6.0f, 1.0f, 6.0f});
                    },
                    {0.0f, 1.0f, 0.0f},
                    true,
                    1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, NoGroundMeansNoSurfaceAndAgentsStayPut) {
    // An obstacle alone offers nothing to stand on, so the build reports that there is no surface.
    AddBox(engine, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    NavAgent& agent = AddAgent({1.0f, 0.0f, 5.0f});
    EXPECT_EQ(surface().Build(), WalkableSurface::BuildResult::NoSurface);
    EXPECT_FALSE(surface().hasSurface());
    EXPECT_FALSE(surface().NearestPoint(kZero).has_value());
    EXPECT_FALSE(agent.isOnSurface());
    EXPECT_FALSE(agent.SetDestination({5.0f, 0.0f, 5.0f}));
    // A path left pending would keep a waiting character from ever going on.
    EXPECT_FALSE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    RunFrames(10);
    EXPECT_EQ(agent.transform().position(), glm::vec3(1.0f, 0.0f, 5.0f));
}

TEST_F(NavigationTest, GroundRemovedStopsWalkersWhereTheyAre) {
    GameObject& ground = AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-10.0f, 0.0f, 0.0f});
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(30);
    // Between frames a destroy takes effect at once, so the Build that follows no longer finds the
    // ground.
    engine.Destroy(&ground);
    EXPECT_EQ(surface().Build(), WalkableSurface::BuildResult::NoSurface);
    const glm::vec3 here = agent.transform().position();
    EXPECT_TRUE(ArrivalWaitEnds(agent));
    EXPECT_EQ(agent.velocity(), kZero);
    RunFrames(10);
    EXPECT_EQ(agent.transform().position(), here);
}

TEST_F(NavigationTest, GroundTooLargeIsRefusedAndTheOldSurfaceStays) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    surface().Build();
    NavAgent& agent = AddAgent({-10.0f, 0.0f, 0.0f});
    agent.SetDestination({10.0f, 0.0f, 0.0f});
    RunFrames(10);
    // Both grounds are small, but together they stretch from x -15 to 1005. The refused build
    // leaves the old surface in place, and the walk on it goes on.
    AddGround(engine, {1000.0f, 0.0f, 0.0f}, 10.0f, 10.0f);
    EXPECT_EQ(surface().Build(), WalkableSurface::BuildResult::TooLarge);
    EXPECT_TRUE(surface().hasSurface());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(RunUntilArrived(agent, 900), 0);
}

TEST_F(NavigationTest, MoreAgentsThanTheFirstCrowdHoldsAllGetOnTheSurface) {
    AddGround(engine, kZero, 40.0f, 40.0f);
    std::vector<NavAgent*> agents;
    auto addRow = [&](int count, float z) {
        // 0.2 apart, 140 agents reach from x -15 to 12.8. The second row brings the total to 280.
        for (int i = 0; i < count; ++i)
            agents.push_back(&AddAgent({-15.0f + 0.2f * i, 0.0f, z}));
    };
    addRow(140, -10.0f);  // before the surface exists
    surface().Build();
    // Refers to the agent itself and not to the vector's element, so it stays valid when the
    // second row makes the vector grow.
    NavAgent& walker = *agents.front();
    const glm::vec3 target(15.0f, 0.0f, 15.0f);
    walker.SetDestination(target);
    RunFrames(10);
    addRow(140, 10.0f);  // the crowd has to grow under the walker's feet

    EXPECT_TRUE(
        std::all_of(agents.begin(), agents.end(), [](const NavAgent* a) { return a->isOnSurface(); }));
    EXPECT_TRUE(walker.hasPath());
    ASSERT_GT(RunUntilArrived(walker, 900), 0);
    EXPECT_LE(Planar(walker.transform().position(), target), walker.stoppingDistance + 1e-4f);
}

TEST_F(NavigationTest, AgentsMadeBeforeTheFirstBuildArePlacedByIt) {
    AddGround(engine, kZero, 30.0f, 30.0f);
    NavAgent& agent = AddAgent({2.0f, 3.0f, 2.0f});
    EXPECT_FALSE(agent.isOnSurface());
    // Without a surface, frames leave the agent hanging at height 3. The build then sets it on the
    // ground within the call.
    RunFrames(2);
    EXPECT_EQ(agent.transform().position(), glm::vec3(2.0f, 3.0f, 2.0f));

    surface().Build();
    EXPECT_TRUE(agent.isOnSurface());
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.05f);
}

TEST_F(NavigationTest, RebuildWhileAgentsWalkKeepsThemGoingAroundTheNewObstacle) {
    AddGround(engine, kZero, 40.0f, 30.0f);
    surface().Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 5; ++i) {
        NavAgent* agent = &AddAgent({-16.0f, 0.0f, -4.0f + 2.0f * i});
        agent->SetDestination({16.0f, 0.0f, -4.0f + 2.0f * i});
        agents.push_back(agent);
    }
    RunFrames(60);
    for (const NavAgent* agent : agents)
        ASSERT_LT(agent->transform().position().x, 0.0f);

    // Covers x 3 to 5 and z -8 to 8, across all five lanes from z -4 to 4. The agents are still at
    // negative x, so the wall rises ahead of them and not on top of them.
    GameObject& wall = AddBox(engine, Kind::Obstacle, {4.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 16.0f});
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    for (const NavAgent* agent : agents) {
        // The paths survive the rebuild without new orders from the test.
        EXPECT_TRUE(agent->hasPath());
        EXPECT_TRUE(agent->isOnSurface());
    }
    const auto noEntry = NeverInside(agents, {&wall});
    bool allArrived = false;
    for (int frame = 0; frame < 1200 && !allArrived; ++frame) {
        RunFrames(1);
        noEntry();
        allArrived =
            std::all_of(agents.begin(), agents.end(), [](const NavAgent* a) { return ArrivalWaitEnds(*a); });
    }
    ASSERT_TRUE(allArrived);
    for (int i = 0; i < 5; ++i) {
        // 0.2 is the stopping distance that AddAgent sets by default.
        EXPECT_LE(Planar(agents[i]->transform().position(), {16.0f, 0.0f, -4.0f + 2.0f * i}), 0.2f + 1e-4f);
    }
}

TEST_F(NavigationTest, AHundredAgentsAtOnceAllArrive) {
    AddGround(engine, kZero, 50.0f, 50.0f);
    std::vector<GameObject*> obstacles;
    for (int i = 0; i < 4; ++i) {
        obstacles.push_back(&AddBox(engine, Kind::Obstacle, {-6.0f + 4.0f * i, 1.0f, -12.0f + 8.0f * i},
                                    {1.5f, 2.0f, 9.0f}, 15.0f * i));
    }
    surface().Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        // Ten rows of ten. Agent 37 is in row 3, column 7: it starts at (-15, -6) and goes to (15,
        // 6). Targets are the starts mirrored through the origin, so the streams have to cross.
        const float row = static_cast<float>(i / 10);
        const float column = static_cast<float>(i % 10);
        NavAgent* agent = &AddAgent({-22.0f + column, 0.0f, -18.0f + 4.0f * row}, 0.3f);
        ASSERT_TRUE(agent->SetDestination({22.0f - column, 0.0f, 18.0f - 4.0f * row}));
        agents.push_back(agent);
    }
    const auto noEntry = NeverInside(agents, obstacles);
    int arrived = 0;
    for (int frame = 0; frame < 1800 && arrived < 100; ++frame) {
        RunFrames(1);
        noEntry();
        // Counted afresh each frame instead of added up, so the loop ends only when all hundred
        // have arrived at the same time.
        arrived = static_cast<int>(std::count_if(agents.begin(), agents.end(),
                                                 [](const NavAgent* a) { return ArrivalWaitEnds(*a); }));
    }
    EXPECT_EQ(arrived, 100);
    for (const NavAgent* agent : agents)
        EXPECT_EQ(agent->velocity(), kZero);
}

// --- Following the geometry after a build ------------------------------------------------------

float PathLength(const std::vector<glm::vec3>& corners) {
    float length = 0.0f;
    // Starting at 1 makes an empty path or a single corner come out as length 0.
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += Planar(corners[i - 1], corners[i]);
    return length;
}

// Sorts a copy row by row, so tests can compare which tiles were rebuilt without depending on the
// order in which that happened.
std::vector<glm::ivec2> Sorted(std::vector<glm::ivec2> tiles) {
    std::sort(tiles.begin(), tiles.end(), [](const glm::ivec2& a, const glm::ivec2& b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    });
    return tiles;
}

// How a wall comes onto the surface built and goes again.
struct ChangeCase {
    const char* name;
    bool builtWith;  // the wall exists (switched off) when the surface is built
    std::function<void(GameObject&, bool)> setThere;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class GeometryChangeTest : public NavigationTest, public ::testing::WithParamInterface<ChangeCase> {};

// The island's 64 m ground: 16 m tiles from (-32.75, -32.75), five by five (the last ones thin).
TEST_P(GeometryChangeTest, OnlyTheTilesUnderTheWallAreRebuiltAndPathsFollowIt) {
    AddGround(engine, kZero, 64.0f, 64.0f);
    const glm::vec3 from(2.0f, 0.0f, 2.0f);
    const glm::vec3 to(14.0f, 0.0f, 2.0f);
    // Across z -4..8 at x 8: tiles (2, 1) and (2, 2) hold it, borders included.
    const glm::vec3 wallAt(8.0f, 1.0f, 2.0f);
    const glm::vec3 wallSize(1.0f, 2.0f, 12.0f);
    GameObject* wall = nullptr;
    if (GetParam().builtWith) {
        wall = &AddBox(engine, Kind::Obstacle, wallAt, wallSize);
        // Switched off before the build, so the surface starts open in this case too.
        GetParam().setThere(*wall, false);
    }
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    EXPECT_EQ(surface().tileCount(), glm::ivec2(5, 5));
    const std::vector<glm::vec3> open = surface().FindPath(from, to);
    // Two corners are just the start and the end.
    ASSERT_EQ(open.size(), 2u) << "a straight way";

    if (wall == nullptr) {
        wall = &AddBox(engine, Kind::Obstacle, wallAt, wallSize);
    } else {
        GetParam().setThere(*wall, true);
    }
    // The change is noted as soon as the wall appears, but the surface is touched only by the
    // frames that follow.
    EXPECT_EQ(surface().pendingTiles(), 2);
    EXPECT_EQ(surface().FindPath(from, to), open) << "nothing changes before the frame";
    RunFrames(1);
    EXPECT_EQ(surface().rebuiltTiles().size(), 1u) << "one tile a frame";
    RunFrames(1);
    EXPECT_EQ(surface().pendingTiles(), 0);
    // The list grows over the frames of one update, from one tile to two. The later removal again
    // lists just two, so a new update starts it afresh.
    EXPECT_EQ(Sorted(surface().rebuiltTiles()), (std::vector<glm::ivec2>{{2, 1}, {2, 2}}));

    const std::vector<glm::vec3> around = surface().FindPath(from, to);
    ASSERT_GE(around.size(), 3u);
    EXPECT_GT(PathLength(around), Planar(from, to) + 1.0f) << "goes round the wall";
    for (std::size_t i = 1; i < around.size(); ++i) {
        // Looks at points 5 percent apart along each leg, since corners outside the wall do not
        // rule out a leg that cuts through it.
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_FALSE(Inside(*wall, glm::mix(around[i - 1], around[i], t)));
    }
    // Tile by tile ends where a whole build starts.
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    // Compares the corners exactly: updating single tiles must leave no trace that a complete
    // build would not.
    EXPECT_EQ(surface().FindPath(from, to), around);
    EXPECT_EQ(surface().FindPath({-28.0f, 0.0f, -20.0f}, {-4.0f, 0.0f, 20.0f}).size(), 2u)
        << "far from the wall, straight as before";

    // In the case that destroys the wall, the pointer dangles from here on, so nothing below may
    // read it.
    GetParam().setThere(*wall, false);
    RunFrames(1);
    EXPECT_EQ(surface().pendingTiles(), 1);
    RunFrames(1);
    EXPECT_EQ(Sorted(surface().rebuiltTiles()), (std::vector<glm::ivec2>{{2, 1}, {2, 2}}));
    EXPECT_EQ(surface().FindPath(from, to), open) << "the way is open again, exactly as before";
}

INSTANTIATE_TEST_SUITE_P(NavigationTest, GeometryChangeTest,
                         ::testing::Values(ChangeCase{"AddedAndDestroyed", false,
                                                      [](GameObject& wall, bool there) {
                                                          // Nothing to do for `there`, since the test adds the
                                                          // wall itself in this case.
                                                          if (!there) wall.engine().Destroy(&wall);
                                                      }},
                                           ChangeCase{
                                               "ObjectSwitchedOnAndOff", true,
                                               [](GameObject& wall, bool there) { wall.SetActive(there); }},
                                           ChangeCase{"ComponentSwitchedOnAndOff", true,
                                                      [](GameObject& wall, bool there) {
                                                          wall.GetComponent<NavGeometry>()->SetEnabled(there);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, AMovedObstacleRebuildsTheTilesOfBothItsPlaces) {
    AddGround(engine, kZero, 64.0f, 64.0f);
    GameObject& wall = AddBox(engine, Kind::Obstacle, {8.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 12.0f});
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    ASSERT_GE(surface().FindPath({2.0f, 0.0f, 2.0f}, {14.0f, 0.0f, 2.0f}).size(), 3u);

    wall.transform().SetPosition({-24.0f, 1.0f, -25.0f});  // inside tile (0, 0)
    // Reports the move to the surface. Two tiles of the old place and one of the new make three
    // pending, and at one tile a frame they take three frames.
    wall.GetComponent<NavGeometry>()->Changed();
    EXPECT_EQ(surface().pendingTiles(), 3);
    RunFrames(3);
    EXPECT_EQ(Sorted(surface().rebuiltTiles()), (std::vector<glm::ivec2>{{0, 0}, {2, 1}, {2, 2}}));
    // The old way is straight again, while the line through the new place has to bend.
    EXPECT_EQ(surface().FindPath({2.0f, 0.0f, 2.0f}, {14.0f, 0.0f, 2.0f}).size(), 2u);
    EXPECT_GE(surface().FindPath({-30.0f, 0.0f, -25.0f}, {-18.0f, 0.0f, -25.0f}).size(), 3u);
}

TEST_F(NavigationTest, GroundBeyondTheTilesBuildsTheWholeSurfaceOnTheNextFrame) {
    AddGround(engine, kZero, 64.0f, 64.0f);
    ASSERT_EQ(surface().Build(), WalkableSurface::BuildResult::Built);
    const glm::vec3 onJetty(50.0f, 0.0f, 0.0f);
    // Reaches x 56, but five tiles of 16 from -32.75 end at 47.25, so a sixth column is needed.
    // The single frame below replaces the whole surface instead of going tile by tile.
    AddGround(engine, {44.0f, 0.0f, 0.0f}, 24.0f, 8.0f);  // a jetty off the east shore
    EXPECT_GT(Planar(surface().NearestPoint(onJetty).value_or(kZero), onJetty), 1.0f);
    RunFrames(1);
    EXPECT_EQ(surface().pendingTiles(), 0);
    EXPECT_EQ(surface().tileCount(), glm::ivec2(6, 5));
    const auto nearest = surface().NearestPoint(onJetty);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(Planar(*nearest, onJetty), 0.0f, 1e-3f);
}

TEST_F(NavigationTest, AgentsWalkOnWhileTheTilesAreRebuiltAndGoRoundTheNewWall) {
    AddGround(engine, kZero, 64.0f, 64.0f);
    // Has to be set before Build, which lays out the tiles.
    surface().settings.tileSize = 8.0f;  // more tiles under the wall: the update takes frames
    surface().Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 5; ++i) {
        NavAgent* agent = &AddAgent({-16.0f, 0.0f, -4.0f + 2.0f * i});
        agent->SetDestination({16.0f, 0.0f, -4.0f + 2.0f * i});
        agents.push_back(agent);
    }
    NavAgent& idle = AddAgent({20.0f, 0.0f, 20.0f});
    RunFrames(60);
    for (const NavAgent* agent : agents)
        ASSERT_LT(agent->transform().position().x, 0.0f);

    GameObject& wall = AddBox(engine, Kind::Obstacle, {4.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 16.0f});
    ASSERT_GT(surface().pendingTiles(), 3);
    const auto noEntry = NeverInside(agents, {&wall});
    bool allArrived = false;
    for (int frame = 0; frame < 1200 && !allArrived; ++frame) {
        RunFrames(1);
        noEntry();
        // While old and new tiles are mixed, each agent must keep its path and its pace; stopping
        // until the update is done would fail here.
        if (surface().pendingTiles() > 0) {
            for (const NavAgent* agent : agents) {
                EXPECT_TRUE(agent->hasPath());
                EXPECT_GT(glm::length(agent->velocity()), 1.0f) << "keeps going";
            }
        }
        allArrived =
            std::all_of(agents.begin(), agents.end(), [](const NavAgent* a) { return ArrivalWaitEnds(*a); });
    }
    ASSERT_TRUE(allArrived);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LE(Planar(agents[i]->transform().position(), {16.0f, 0.0f, -4.0f + 2.0f * i}), 0.2f + 1e-4f);
    }
    EXPECT_TRUE(idle.isOnSurface());
    EXPECT_EQ(idle.transform().position(), glm::vec3(20.0f, 0.0f, 20.0f)) << "far from the wall";
}

TEST_F(NavigationTest, AWalkFromACornerOfFourTilesAlongTheirSeamGoesStraightOn) {
    AddGround(engine, kZero, 64.0f, 64.0f);
    surface().settings.tileSize = 8.0f;
    surface().Build();
    // Tiles start 0.75 m before the ground's corner: four of them meet at (-16.75, -0.75).
    const glm::vec3 corner(-16.75f, 0.0f, -0.75f);
    const glm::vec3 target(15.25f, 0.0f, -0.75f);
    NavAgent& agent = AddAgent(corner);
    ASSERT_TRUE(agent.SetDestination(target));
    float fastest = 0.0f;
    const int frames =
        RunUntilArrived(agent, 900, [&] { fastest = std::max(fastest, glm::length(agent.velocity())); });
    ASSERT_GT(frames, 0) << "rocked on the corner";
    // An agent that wavers between the tiles would not get up to full speed.
    EXPECT_NEAR(fastest, agent.speed, 1e-3f);
    EXPECT_LE(Planar(agent.transform().position(), target), agent.stoppingDistance + 1e-3f);
}

// --- Reproducibility ---------------------------------------------------------------------------

std::vector<glm::vec3> WalkAndRecord() {
    // Each call has an engine of its own, so nothing carries over from one run to the next.
    platform::Engine engine;
    AddGround(engine, kZero, 30.0f, 30.0f);
    AddBox(engine, Kind::Obstacle, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 8.0f}, 30.0f);
    engine.System<WalkableSurface>().Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        GameObject& object = engine.CreateObject("agent");
        object.transform().SetPosition({-10.0f, 0.0f, -5.0f + 2.0f * i});
        agents.push_back(&object.AddComponent<NavAgent>());
        // Start and target are on opposite sides of z 0 or swap rows, from -5 to 5 for the first
        // agent, so the agents get in each other's way and avoidance is part of what is repeated.
        agents.back()->SetDestination({10.0f, 0.0f, 5.0f - 2.0f * i});
    }
    std::vector<glm::vec3> track;
    for (int frame = 0; frame < 240; ++frame) {
        // A fixed step, independent of real time; otherwise two runs could not match.
        engine.Tick(1.0 / 60.0);
        for (const NavAgent* agent : agents)
            track.push_back(agent->transform().position());
    }
    return track;
}

TEST(NavigationRepeatTest, SameRunTwiceWalksTheSameWay) {
    // Compares 240 frames of six agents, 1440 positions, without tolerance: the smallest
    // difference between the runs fails.
    EXPECT_EQ(WalkAndRecord(), WalkAndRecord());
}

}  // namespace
