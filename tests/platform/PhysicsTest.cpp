/*
 * Runs the physics layer inside a test engine and checks trigger notifications, layer filtering,
 * overlap queries, body motion and the syncing of changed objects. Small helpers build spheres
 * that carry a listener, and the listener writes each enter and leave into one shared journal that
 * the tests compare in exact order. A usual test builds its objects, runs frames of exactly one
 * physics step, and then reads the journal, transforms, query results or the world's counters.
 * Destroying or switching off an object outside a frame also writes leaves, so the loops over
 * cases clear the journal before each case. The world lies on the x-z plane, with height ignored
 * for overlap.
 */
#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "support/TestWorld.h"

namespace {

using platform::BoxCollider;
using platform::Collider;
using platform::GameObject;
using platform::Handle;
using platform::LayerMask;
using platform::Layers;
using platform::Physics;
using platform::Rigidbody;
using platform::SphereCollider;

// Shared by the recorders in a test and living longer than the test itself. The order of entries
// is part of what is checked, so a change in delivery order fails tests even when the same
// notifications arrive.
std::vector<std::string> journal;

// Writes "<own object> +<other object>" on enter and "-" on leave.
struct Recorder : platform::Component {
    // Because the entry is written first, a handler that ends the contact itself still leaves the
    // enter ahead of the leave in the journal.
    std::function<void(Collider&)> onEnter;  // runs after the entry is written
    void OnTriggerEnter(Collider& other) override {
        journal.push_back(gameObject().name() + " +" + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        journal.push_back(gameObject().name() + " -" + other.gameObject().name());
    }
};

// What a game zone does: keeps the characters tagged "Player" that stand in it.
struct PlayerZone : platform::Component {
    // Handles rather than pointers, so that an entry can be tested for its object being gone
    // instead of dangling.
    std::vector<Handle<Collider>> inside;
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().CompareTag("Player")) inside.emplace_back(other);
    }
    void OnTriggerExit(Collider& other) override {
        // Compares by handle and reads the tag of the leaving object, so it needs the leave to
        // arrive while that object can still be asked. This is why a destroy has to report the
        // leave before the object is gone.
        if (other.gameObject().CompareTag("Player")) std::erase(inside, Handle<Collider>(other));
    }
};

// Moves its object along x by its transform, one fixed step at a time.
struct TransformMover : platform::Component {
    float speed = 0.0f;
    void FixedUpdate() override {
        // Speed times the fixed step: at speed 5 and a step of 0.02 s the object moves 0.1 m per
        // call. This writes the transform and bypasses the velocity of a body, if there is one.
        transform().Translate({speed * static_cast<float>(engine().time().fixedDeltaTime), 0.0f, 0.0f});
    }
};

// None means that no Rigidbody is added at all, which matters because a pair without a body on
// either side is not notified.
enum class Body { None, Dynamic, Kinematic };

class PhysicsTest : public testing_support::TestWorld {
protected:
    // The journal is not a member of the fixture, so entries of an earlier test would otherwise
    // still be there.
    void SetUp() override { journal.clear(); }

    // One frame of exactly one physics step.
    void Steps(int count) { RunFrames(count, 0.02); }

    // Builds a sphere that listens. The Recorder makes the object one that hears triggers, so
    // tests about objects that nobody listens to build theirs by hand. The layer is left at its
    // default and can be changed on the returned object before the first step.
    GameObject& Sphere(const std::string& name, glm::vec3 position, float radius, bool trigger,
                       Body body = Body::None) {
        GameObject& object = engine.CreateObject(name);
        object.transform().SetPosition(position);
        // The comparison is evaluated before the assignment: Kinematic sets the flag, and Dynamic
        // leaves it false.
        if (body != Body::None) object.AddComponent<Rigidbody>().isKinematic = body == Body::Kinematic;
        auto& collider = object.AddComponent<SphereCollider>();
        collider.SetRadius(radius);
        collider.isTrigger = trigger;
        object.AddComponent<Recorder>();
        return object;
    }
    GameObject& Zone(const std::string& name, glm::vec3 position, float radius = 2.0f) {
        return Sphere(name, position, radius, true);
    }
    // A solid sphere of radius 0.5 tagged as a player. With a default zone of radius 2 it touches
    // while the centres are closer than 2.5 on the plane, a distance many tests below count on.
    GameObject& Walker(const std::string& name, glm::vec3 position, Body body = Body::Dynamic) {
        GameObject& object = Sphere(name, position, 0.5f, false, body);
        object.SetTag("Player");
        return object;
    }
    // The object must have a Rigidbody, as the result is dereferenced unchecked; an object built
    // with Body::None does not qualify.
    static Rigidbody& BodyOf(GameObject& object) { return *object.GetComponent<Rigidbody>(); }
    static Collider& ColliderOf(GameObject& object) { return *object.GetComponent<Collider>(); }

    // Keeps the order in which the query returns its colliders, so that callers can check the
    // order as well as the set.
    std::vector<std::string> Overlap(glm::vec3 centre, float radius, LayerMask mask = LayerMask::All()) {
        std::vector<std::string> names;
        for (Collider* collider : Physics::OverlapSphere(centre, radius, mask)) {
            names.push_back(collider->gameObject().name());
        }
        return names;
    }
};

using Journal = std::vector<std::string>;

// --- Trigger notifications ------------------------------------------------------------------

TEST_F(PhysicsTest, ACrossingNotifiesOnceEachWayWhenOneSideIsATriggerAndOneHasABody) {
    struct Case {
        const char* what;
        Body moverBody;
        bool moverTrigger;
        Body zoneBody;
        bool zoneTrigger;
        bool notifies;
    };
    // The rows come down to one rule: at least one side is a trigger and at least one side has a
    // body, of either kind. The last two rows lack a body and must stay silent.
    const Case cases[] = {
        {"dynamic body through a zone", Body::Dynamic, false, Body::None, true, true},
        {"kinematic body through a zone", Body::Kinematic, false, Body::None, true, true},
        {"dynamic trigger through a solid post", Body::Dynamic, true, Body::None, false, true},
        {"dynamic trigger past a standing body", Body::Dynamic, true, Body::Dynamic, false, true},
        {"kinematic body through a zone on a kinematic body", Body::Kinematic, false, Body::Kinematic, true,
         true},
        {"zone carried through a zone", Body::None, true, Body::None, true, false},
        {"solid without a body through a zone", Body::None, false, Body::None, true, false},
    };
    // Far-off zones change which side the world searches from; the outcome must not change.
    for (const int farZones : {0, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (farZones ? ", with far zones" : ""));
            journal.clear();
            std::vector<GameObject*> created;
            // These stand at x = 50 to 80 and z = 50 with radius 2, while the mover stays on z = 0
            // and ends near x = 5, so they raise the number of zones without ever being touched.
            for (int i = 0; i < farZones; ++i)
                created.push_back(&Zone("far", {50.0f + 10.0f * i, 0, 50}));
            GameObject& zone = Sphere("zone", {0, 0, 0}, 2.0f, c.zoneTrigger, c.zoneBody);
            GameObject& mover = Sphere("mover", {-5, 0, 0}, 0.5f, c.moverTrigger, c.moverBody);
            created.push_back(&zone);
            created.push_back(&mover);
            // A dynamic body is driven by its velocity. The other kinds are driven by their
            // transform, since a kinematic body ignores velocity and an object without a body has
            // none. Both ways cover 0.1 m per step.
            if (c.moverBody == Body::Dynamic) {
                BodyOf(mover).SetVelocity({5, 0, 0});
            } else {
                mover.AddComponent<TransformMover>().speed = 5.0f;
            }
            Steps(100);  // about 10 m, well past the zone

            // From -5 the mover ends near 5, and contact ends at 2.5, so reaching 4.5 proves that
            // it came out on the far side and was not held up by the other shape.
            EXPECT_GT(mover.transform().position().x, 4.5f);
            EXPECT_NEAR(zone.transform().position().x, 0.0f, 1e-6f);
            if (c.notifies) {
                // The zone was created first and is expected first, on the enter as well as on the
                // leave, whichever of the two sides moves or is the trigger.
                EXPECT_EQ(journal, (Journal{"zone +mover", "mover +zone", "zone -mover", "mover -zone"}));
            } else {
                EXPECT_TRUE(journal.empty());
            }
            // The objects of one row must not remain for the next, where they would add entries of
            // their own.
            for (GameObject* object : created)
                engine.Destroy(object);
        }
    }
}

// The start at -5.05 puts the edge halfway between two steps: after 25 steps the centre is at
// -2.55, still apart, and after 26 at -2.45. Rounding in the summed steps therefore can't shift
// the result by a step.
TEST_F(PhysicsTest, TheEnterComesOnTheStepTheShapesFirstOverlap) {
    Zone("zone", {0, 0, 0}, 2.0f);
    GameObject& walker = Walker("walker", {-5.05f, 0, 0});
    BodyOf(walker).SetVelocity({5, 0, 0});
    // Touching once the centre passes x = -2.5: the 26th step of 0.1 m.
    Steps(25);
    EXPECT_TRUE(journal.empty());
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));
}

// Both zones are triggers without a body, so their own overlap is not a pair. The walker's entries
// come zone by zone, in the order the zones were created, with both sides of one pair next to each
// other.
TEST_F(PhysicsTest, ABodyInTwoOverlappingZonesHearsFromBothAndTheZonesIgnoreEachOther) {
    Zone("a", {0, 0, 0});
    Zone("b", {1, 0, 0});
    GameObject& walker = Walker("walker", {0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(journal, (Journal{"a +walker", "walker +a", "b +walker", "walker +b"}));

    journal.clear();
    // Zone b reaches x = 3.5 for a walker of this radius, so at 20 it has left both in a single
    // step.
    walker.transform().SetPosition({20, 0, 0});
    Steps(1);
    EXPECT_EQ(journal, (Journal{"a -walker", "walker -a", "b -walker", "walker -b"}));
    // Further steps with nothing touching must not repeat the leaves.
    Steps(5);
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(PhysicsTest, SomethingSwitchedOnAroundAStandingBodyEntersOnTheNextStep) {
    const std::vector<std::pair<const char*, std::function<void(GameObject&, bool)>>> switches = {
        {"collider", [](GameObject& o, bool on) { o.GetComponent<SphereCollider>()->SetEnabled(on); }},
        {"object", [](GameObject& o, bool on) { o.SetActive(on); }},
    };
    for (const auto& [what, turn] : switches) {
        SCOPED_TRACE(what);
        journal.clear();
        GameObject& zone = Zone("zone", {0, 0, 0});
        GameObject& walker = Walker("walker", {0, 0, 0});
        // Switched off before the first step, so the two have never been a pair and no leave is
        // due either.
        turn(zone, false);
        Steps(3);
        EXPECT_TRUE(journal.empty());

        turn(zone, true);
        // Switching on delivers nothing by itself; the enter waits for the next step. Switching
        // off is different and tells both sides at once, as the next test shows.
        EXPECT_TRUE(journal.empty());
        Steps(1);
        EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));
        engine.Destroy(&zone);
        engine.Destroy(&walker);
    }
}

TEST_F(PhysicsTest, SwitchingOffOrDestroyingEitherSideInsideSaysLeaveToBothAtOnce) {
    struct Case {
        const char* what;
        bool zoneSide;
        // Receives the zone or the walker, as zoneSide says, and ends the contact in its own way.
        std::function<void(platform::Engine&, GameObject&)> end;
    };
    const Case cases[] = {
        {"walker's collider disabled", false,
         [](platform::Engine&, GameObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(false); }},
        {"walker deactivated", false, [](platform::Engine&, GameObject& o) { o.SetActive(false); }},
        {"walker destroyed", false, [](platform::Engine& e, GameObject& o) { e.Destroy(&o); }},
        {"zone deactivated", true, [](platform::Engine&, GameObject& o) { o.SetActive(false); }},
        {"zone's parent deactivated", true,
         [](platform::Engine&, GameObject& o) { o.transform().parent()->gameObject().SetActive(false); }},
        {"zone destroyed", true, [](platform::Engine& e, GameObject& o) { e.Destroy(&o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        GameObject& station = engine.CreateObject("station");
        GameObject& zone = Zone("zone", {0, 0, 0});
        // The zone has a parent in every case, so that the case which deactivates the parent
        // differs from the others only in its last action.
        zone.transform().SetParent(&station.transform());
        GameObject& walker = Walker("walker", {0, 0, 0});
        // One case destroys the walker, after which the reference is dead. The handle can still be
        // asked at the cleanup below.
        const Handle<GameObject> walkerHandle(walker);
        Steps(1);
        // Stops here if the contact never began, since the leaves checked next would then mean
        // nothing.
        ASSERT_EQ(journal.size(), 2u);
        journal.clear();

        c.end(engine, c.zoneSide ? zone : walker);  // outside a frame a destroy is immediate
        EXPECT_EQ(journal, (Journal{"zone -walker", "walker -zone"}));
        Steps(3);
        EXPECT_EQ(journal.size(), 2u);
        // The silence of the three steps is not enough: the world must also have dropped the pair
        // from its own bookkeeping.
        EXPECT_EQ(engine.System<platform::PhysicsWorld>().touchingPairCount(), 0u);
        engine.Destroy(&station);
        engine.Destroy(walkerHandle.get());
    }
}

TEST_F(PhysicsTest, ADestroyFromAHandlerEndsTheContactAtTheEndOfThatFrame) {
    GameObject& zone = Zone("zone", {0, 0, 0});
    const Handle<GameObject> walker(Walker("walker", {0, 0, 0}));
    // Called during the step, in the middle of a frame, where a destroy is put off to the end of
    // the frame. Outside a frame the same call acts at once.
    zone.GetComponent<Recorder>()->onEnter = [this](Collider& other) { engine.Destroy(&other.gameObject()); };
    Steps(1);
    // The walker lives to the end of the frame, so it still hears its enter.
    EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone", "zone -walker", "walker -zone"}));
    // The handle turns empty once the object is really gone, which shows that the destroy was
    // carried out in that same frame.
    EXPECT_FALSE(walker);
}

// The handler of a switches the walker off while the enters of this step are still being handed
// out. The leave for a comes at once, the walker's own enter is dropped, and so is the pair with b
// that was still waiting.
TEST_F(PhysicsTest, AContactEndedWhileItsEnterIsDeliveredReachesOnlyWhoHeardTheEnter) {
    GameObject& a = Zone("a", {0, 0, 0});
    Zone("b", {1, 0, 0});
    GameObject& walker = Walker("walker", {0.5f, 0, 0});
    bool once = true;
    a.GetComponent<Recorder>()->onEnter = [&](Collider& other) {
        // The exchange returns true on the first call only. The second enter, after the walker is
        // switched on again, must run through undisturbed.
        if (std::exchange(once, false)) other.gameObject().SetActive(false);
    };
    Steps(1);
    // b never heard the walker enter, so it hears no leave either.
    EXPECT_EQ(journal, (Journal{"a +walker", "a -walker"}));

    journal.clear();
    // Nothing of the broken-off delivery may remain: all four enters come now, including those
    // that were dropped before.
    walker.SetActive(true);
    Steps(1);
    EXPECT_EQ(journal, (Journal{"a +walker", "walker +a", "b +walker", "walker +b"}));
}

TEST_F(PhysicsTest, AZoneKeepsOnlyPlayersAndLosesThemWhenTheyAreDestroyed) {
    GameObject& zone = Zone("store", {0, 0, 0});
    auto& players = zone.AddComponent<PlayerZone>();
    GameObject& player = Walker("player", {0, 0, 0});
    GameObject& item = Walker("item", {0.5f, 0, 0});
    // Replaces the tag that the helper gave it. The item still touches the zone and causes an
    // enter, so the filter in the zone is what keeps it out of the list.
    item.SetTag("Item");
    Steps(1);
    ASSERT_EQ(players.inside.size(), 1u);
    EXPECT_EQ(players.inside[0].get(), &ColliderOf(player));

    // Outside a frame, so the leave is delivered within this call and the list is already empty on
    // the next line, without another step.
    engine.Destroy(&player);
    EXPECT_TRUE(players.inside.empty());
}

// Neither object has a velocity here. Both contacts change only because a transform was written
// between two steps, first that of an object without a body and then that of one with a dynamic
// body.
TEST_F(PhysicsTest, ATransformMovedByCodeIsSeenAtItsNewPlaceOnTheNextStep) {
    GameObject& zone = Zone("zone", {0, 0, 0});
    GameObject& walker = Walker("walker", {10, 0, 0});
    Steps(1);
    zone.transform().SetPosition({10, 0, 0});  // a zone carried by a tween
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));

    journal.clear();
    walker.transform().SetPosition({-20, 0, 0});  // a teleported body
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone -walker", "walker -zone"}));
    // The step must take over the new position instead of writing the body's old one back over it.
    EXPECT_FLOAT_EQ(walker.transform().position().x, -20.0f);
}

// --- Layers and overlap queries -----------------------------------------------------------

TEST_F(PhysicsTest, LayersHaveAppWideNamesAndRefuseClashes) {
    // Layer names are static and outlast a test, and other tests define 8 and 9 again. This works
    // only while they use the same names, since a repeated definition is accepted and a different
    // one is refused.
    std::string error;
    EXPECT_TRUE(Layers::Define(8, "Item", &error));
    EXPECT_TRUE(Layers::Define(8, "Item", &error));  // designer data loaded again
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Item"), 8);
    EXPECT_EQ(Layers::NameToLayer("Nothing"), -1);
    EXPECT_EQ(Layers::LayerToName(8), "Item");

    // Layer 32 is already out of range. Each refusal must say what was in the way: the bad number
    // here, the name that holds layer 8 next, and then the layer that already has the name.
    EXPECT_FALSE(Layers::Define(32, "Far", &error));
    EXPECT_NE(error.find("32"), std::string::npos);
    EXPECT_FALSE(Layers::Define(8, "Other", &error));
    EXPECT_NE(error.find("Item"), std::string::npos);
    EXPECT_FALSE(Layers::Define(12, "Item", &error));
    EXPECT_NE(error.find("layer 8"), std::string::npos);
    EXPECT_FALSE(Layers::Define(13, "", &error));
    // The refused definition above must not have left its name behind on layer 12.
    EXPECT_EQ(Layers::LayerToName(12), "");

    ASSERT_TRUE(Layers::Define(9, "Resource"));
    EXPECT_EQ(LayerMask::Of({"Item", "Resource"}), LayerMask::Layer(8) | LayerMask::Layer(9));
    // Emptied so that the search below can only match text written by this call.
    error.clear();
    // An unknown name is reported and left out, while the names that are known still count, so the
    // mask is not empty.
    EXPECT_EQ(LayerMask::Of({"Item", "Itme"}, &error), LayerMask::Layer(8));
    EXPECT_NE(error.find("\"Itme\""), std::string::npos);
}

// The far node is created before the near one, so a result sorted by distance would fail. It lies
// 2.5 from the centre with radius 0.5 and is found because its edge, not its centre, has to be
// within reach.
TEST_F(PhysicsTest, OverlapFindsEnabledCollidersOfTheMaskInCreationOrder) {
    ASSERT_TRUE(Layers::Define(8, "Item"));
    ASSERT_TRUE(Layers::Define(9, "Resource"));
    Sphere("far node", {2.5f, 0, 0}, 0.5f, true).SetLayer(9);
    Walker("item", {0, 0, 1}).SetLayer(8);
    // Has no size set: the default is 1 on each side, centred on the probe.
    engine.CreateObject("wall").AddComponent<BoxCollider>();
    Sphere("near node", {0.5f, 0, 0}, 0.5f, true).SetLayer(9);
    // Lies right at the centre of the query, so being disabled is the only thing that keeps it
    // out.
    Sphere("off", {0, 0, 0}, 1.0f, true).GetComponent<SphereCollider>()->SetEnabled(false);
    Sphere("outside", {6, 0, 0}, 1.0f, false);

    EXPECT_EQ(Overlap({0, 0, 0}, 2.5f), (std::vector<std::string>{"far node", "item", "wall", "near node"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 2.5f, LayerMask::Of({"Resource"})),
              (std::vector<std::string>{"far node", "near node"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 2.5f, LayerMask::Of({"Item", "Resource"})),
              (std::vector<std::string>{"far node", "item", "near node"}));
    EXPECT_TRUE(Overlap({0, 0, 0}, 2.5f, LayerMask::None()).empty());
    // A negative radius gives an empty result and not an error.
    EXPECT_TRUE(Overlap({0, 0, 0}, -1.0f).empty());

    // The filling form reuses the caller's list.
    std::vector<Collider*> found{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The list arrives with seven null entries and must come back holding just the one hit, so the
    // old content is replaced and not appended to. The returned count matches the new size.
    EXPECT_EQ(Physics::OverlapSphere({6, 0, 0}, 0.1f, found), 1u);
    EXPECT_EQ(found.size(), 1u);
}

// Each row builds one shape and probes it with a circle of radius 0.01, so the probe point itself
// decides. The points lie close to an edge: a box 4 long reaches 2 along x and is hit at 1.9,
// while its width of 0.5 reaches 0.25 and is missed at 0.4.
TEST_F(PhysicsTest, OverlapFollowsShapeScaleYawAndOffsetButNotHeight) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> build;
        glm::vec3 probe;
        bool found;
    };
    auto sphere = [](float radius) {
        return [radius](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(radius); };
    };
    // Turning by 90 degrees swaps the long and the thin side, so the same two probe points give
    // opposite answers for the turned and the unturned box.
    auto box = [](glm::vec3 size, float yawDegrees) {
        return [size, yawDegrees](GameObject& o) {
            o.AddComponent<BoxCollider>().SetSize(size);
            o.transform().SetRotation(platform::EulerDegrees({0, yawDegrees, 0}));
        };
    };
    const Case cases[] = {
        {"inside a sphere", sphere(1.0f), {0.9f, 0, 0}, true},
        {"outside a sphere", sphere(1.0f), {1.2f, 0, 0}, false},
        {"any height", sphere(1.0f), {0, 50, 0.9f}, true},
        {"sphere takes the larger horizontal scale",
         [](GameObject& o) {
             // The default radius 0.5 times the larger of the scales 1 and 4 gives 2, which covers
             // 1.9. The 9 belongs to the height and must not count: it would give 4.5.
             o.AddComponent<SphereCollider>();
             o.transform().SetLocalScale({1, 9, 4});
         },
         {1.9f, 0, 0},
         true},
        {"scale of a parent",
         [](GameObject& o) {
             o.AddComponent<SphereCollider>();
             o.transform().SetParent(&o.engine().CreateObject("big").transform(), false);
             // The scale comes from the parent alone: 0.5 times 4 gives a radius of 2, although
             // the object's own scale was never touched.
             o.transform().parent()->SetLocalScale({4, 1, 4});
         },
         {1.9f, 0, 0},
         true},
        {"centre offset turns with the object",
         [](GameObject& o) {
             // The offset (3, 0, 0) turned by 90 degrees about the vertical ends at (0, 0, -3).
             // The radius of 0.2 is small enough that an offset left unturned would be missed.
             auto& c = o.AddComponent<SphereCollider>();
             c.SetCenter({3, 0, 0});
             c.SetRadius(0.2f);
             o.transform().SetRotation(platform::EulerDegrees({0, 90, 0}));
         },
         {0, 0, -3},
         true},
        {"box along x", box({4, 1, 0.5f}, 0), {1.9f, 0, 0}, true},
        {"box is thin along z", box({4, 1, 0.5f}, 0), {0, 0, 0.4f}, false},
        {"box turned a quarter lies along z", box({4, 1, 0.5f}, 90), {0, 0, 1.9f}, true},
        {"turned box no longer along x", box({4, 1, 0.5f}, 90), {1.9f, 0, 0}, false},
        {"box scaled",
         [](GameObject& o) {
             // The default depth of 1 scaled by 6 reaches 3 along z, so 2.9 is inside.
             o.AddComponent<BoxCollider>();
             o.transform().SetLocalScale({1, 1, 6});
         },
         {0, 0, 2.9f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& object = engine.CreateObject("shape");
        c.build(object);
        EXPECT_EQ(Overlap(c.probe, 0.01f).size(), c.found ? 1u : 0u);
        // Destroys from the root, because one row puts the shape under a parent of its own that
        // would otherwise be left over.
        engine.Destroy(&object.transform().root().gameObject());
    }
}

TEST_F(PhysicsTest, OverlapSeesTransformsMovedSinceTheLastStep) {
    GameObject& station = engine.CreateObject("station");
    GameObject& node = Sphere("node", {0, 0, 0}, 0.5f, true);
    node.transform().SetParent(&station.transform());
    Steps(1);

    // No step follows before the query, so the query itself has to bring the node up to date, and
    // it must notice a move made on the parent rather than on the node.
    station.transform().SetPosition({30, 0, 0});
    EXPECT_EQ(Overlap({30, 0, 0}, 0.1f), (std::vector<std::string>{"node"}));
    EXPECT_TRUE(Overlap({0, 0, 0}, 0.1f).empty());
    // A change of size counts the same way as a move: the circle around x = 30 now reaches 35 and
    // covers 34, which the old radius of 0.5 did not.
    node.GetComponent<SphereCollider>()->SetRadius(5.0f);
    EXPECT_EQ(Overlap({34, 0, 0}, 0.1f), (std::vector<std::string>{"node"}));
}

// --- Bodies -------------------------------------------------------------------------------

TEST_F(PhysicsTest, VelocityMovesTheTransformOnThePlaneAndKeepsItsHeight) {
    GameObject& walker = Walker("walker", {0, 3, 0});
    walker.transform().SetRotation(platform::EulerDegrees({0, 30, 0}));
    Rigidbody& body = BodyOf(walker);
    ASSERT_TRUE(body.SetVelocity({2, 1, -4}));
    // 50 steps of 0.02 s make one second, so the distance covered equals the velocity in numbers.
    // The vertical part is kept in the velocity but does not change the height.
    Steps(50);
    const glm::vec3 p = walker.transform().position();
    EXPECT_NEAR(p.x, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_NEAR(p.z, -4.0f, 1e-3f);
    // The body must not write a rotation of its own over the one set on the transform.
    EXPECT_NEAR(walker.transform().eulerAngles().y, 30.0f, 1e-3f);
    EXPECT_EQ(body.velocity(), glm::vec3(2, 1, -4));

    // Damping slows all three parts alike and stops the body in the end.
    ASSERT_TRUE(body.SetLinearDamping(2.0f));
    Steps(10);
    const glm::vec3 v = body.velocity();
    EXPECT_LT(v.x, 2.0f);
    // The velocity started as (2, 1, -4), so y stays half of x and z stays minus twice x as long
    // as the parts shrink by the same factor. The vertical part moves nothing, but it has to be
    // damped as well.
    EXPECT_NEAR(v.y, v.x / 2.0f, 1e-5f);
    EXPECT_NEAR(v.z, -2.0f * v.x, 1e-5f);
    Steps(500);
    EXPECT_LT(glm::length(body.velocity()), 1e-3f);
}

// Frames of 1/60 s against steps of 0.02 s: one frame in six has no step, so the transform stands
// still there and a picture drawn from it judders. The drawn position moves the same every frame.
TEST_F(PhysicsTest, TheDrawnPositionOfABodyAtConstantSpeedAdvancesEvenlyEveryFrame) {
    GameObject& walker = Walker("walker", {0, 1, 0});
    Rigidbody& body = BodyOf(walker);
    ASSERT_TRUE(body.SetVelocity({6, 0, 0}));
    // Lets some steps pass first, so that the drawn position already lies between two real steps
    // when the measuring begins.
    RunFrames(10);
    // A frame covers 0.1 m and a step 0.12 m. The drawn position has to turn the uneven steps into
    // this even distance.
    constexpr float kPerFrame = 6.0f / 60.0f;
    float lastDrawn = body.interpolatedPosition().x;
    float lastLogic = walker.transform().position().x;
    int stillFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        const glm::vec3 drawn = body.interpolatedPosition();
        EXPECT_NEAR(drawn.x - lastDrawn, kPerFrame, 1e-3f) << "frame " << frame;
        EXPECT_FLOAT_EQ(drawn.y, 1.0f);
        // One step behind the physics, never ahead of it.
        EXPECT_LE(drawn.x, walker.transform().position().x + 1e-4f);
        // One step at this speed is 6 times 0.02, or 0.12 m, and the drawn position may lag by no
        // more than that, plus a little for rounding.
        EXPECT_GE(drawn.x, walker.transform().position().x - 6.0f * 0.02f - 1e-4f);
        lastDrawn = drawn.x;
        const float logic = walker.transform().position().x;
        // Exact equality is intended: in a frame without a step nothing writes the transform, so
        // the value is the very same. 60 frames last one second and hold 50 steps, which leaves 10
        // still frames.
        if (logic == lastLogic) ++stillFrames;
        lastLogic = logic;
    }
    EXPECT_EQ(stillFrames, 10) << "the physics itself still steps at its own rate";

    // Moved by code: drawn there at once, and not blended in from the old place.
    walker.transform().SetPosition({-5, 1, 2});
    // Read before another frame has run, so the jump must reset the blending by itself.
    EXPECT_EQ(body.interpolatedPosition(), glm::vec3(-5, 1, 2));
    RunFrames(1);
    // The body still has its velocity of 6, so it may already have moved up to one step, 0.12 m,
    // away from the new place.
    EXPECT_NEAR(body.interpolatedPosition().x, -5.0f, 6.0f * 0.02f + 1e-3f);
    // Kinematic bodies go where their transform goes.
    body.isKinematic = true;
    // Gives the change to kinematic a frame to take effect before the transform is moved.
    RunFrames(1);
    walker.transform().SetPosition({3, 1, 3});
    RunFrames(1);
    EXPECT_EQ(body.interpolatedPosition(), glm::vec3(3, 1, 3));
}

TEST_F(PhysicsTest, AnImpulseChangesVelocityByItOverTheMass) {
    GameObject& walker = Walker("walker", {0, 0, 0});
    Rigidbody& body = BodyOf(walker);
    ASSERT_TRUE(body.SetMass(2.0f));
    ASSERT_TRUE(body.AddImpulse({20, 4, 0}));
    // 20 / 2 and 4 / 2: the change shows at once, before any step. Five steps at 10 then cover 1
    // m.
    EXPECT_EQ(body.velocity(), glm::vec3(10, 2, 0));
    Steps(5);
    EXPECT_NEAR(walker.transform().position().x, 1.0f, 1e-4f);

    // Kinematic bodies are moved by their transform only.
    body.isKinematic = true;
    // The flag is taken up by a step, so the reference position is read after one; otherwise
    // leftover motion could be mistaken for an effect of the impulse.
    Steps(1);
    const glm::vec3 before = walker.transform().position();
    body.AddImpulse({100, 0, 0});
    Steps(5);
    EXPECT_EQ(walker.transform().position(), before);
}

TEST_F(PhysicsTest, BadBodyValuesAreRefusedAndChangeNothing) {
    Rigidbody& body = BodyOf(Walker("walker", {0, 0, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A valid value other than zero comes first, so that a refusal that quietly reset the velocity
    // would be noticed.
    body.SetVelocity({1, 0, 0});
    EXPECT_FALSE(body.SetVelocity({nan, 0, 0}));
    EXPECT_FALSE(body.AddImpulse({0, 0, std::numeric_limits<float>::infinity()}));
    EXPECT_EQ(body.velocity(), glm::vec3(1, 0, 0));
    EXPECT_FALSE(body.SetMass(0.0f));
    EXPECT_FALSE(body.SetMass(-1.0f));
    // The mass was never set here, so this is the default of 1. The damping, radius and size
    // checked below are untouched defaults as well.
    EXPECT_FLOAT_EQ(body.mass(), 1.0f);
    EXPECT_FALSE(body.SetLinearDamping(-0.5f));
    EXPECT_FLOAT_EQ(body.linearDamping(), 0.0f);

    SphereCollider& sphere = engine.CreateObject("s").AddComponent<SphereCollider>();
    EXPECT_FALSE(sphere.SetRadius(-1.0f));
    EXPECT_FALSE(sphere.SetCenter({nan, 0, 0}));
    EXPECT_FLOAT_EQ(sphere.radius(), 0.5f);
    BoxCollider& box = engine.CreateObject("b").AddComponent<BoxCollider>();
    EXPECT_FALSE(box.SetSize({1, -1, 1}));
    EXPECT_EQ(box.size(), glm::vec3(1));
}

TEST_F(PhysicsTest, ASolidWallStopsABodyAndATriggerWallDoesNot) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger wall" : "solid wall");
        journal.clear();
        GameObject& wall = engine.CreateObject("wall");
        auto& box = wall.AddComponent<BoxCollider>();
        box.SetSize({1, 2, 10});
        box.isTrigger = trigger;
        GameObject& walker = Walker("walker", {-3, 0, 0});
        BodyOf(walker).SetVelocity({5, 0, 0});
        // Without a stop the walker covers 10 m and goes from -3 to 7, which is the result
        // expected for the trigger wall.
        Steps(100);
        if (trigger) {
            EXPECT_NEAR(walker.transform().position().x, 7.0f, 1e-3f);
        } else {
            // Face of the wall at x = -0.5, the walker's radius 0.5.
            EXPECT_NEAR(walker.transform().position().x, -1.0f, 0.02f);
            // The solver's result must be written back: the velocity set at the start may not
            // still read 5 while the wall holds the body.
            EXPECT_NEAR(BodyOf(walker).velocity().x, 0.0f, 1e-3f);
        }
        engine.Destroy(&wall);
        engine.Destroy(&walker);
    }
}

TEST_F(PhysicsTest, CollidersJoinTheNearestBodyUpTheirParents) {
    GameObject& character = engine.CreateObject("character");
    GameObject& hand = engine.CreateObject("hand", &character.transform());
    hand.transform().SetLocalPosition({1, 0, 0});
    auto& reach = hand.AddComponent<SphereCollider>();
    reach.SetRadius(0.2f);
    // Without a body on itself or above, a collider belongs to none. It does not get one made for
    // it.
    EXPECT_EQ(reach.attachedRigidbody(), nullptr);

    Rigidbody& body = character.AddComponent<Rigidbody>();
    // The collider was there first. It must find a body added later to its parent without being
    // touched itself and without a step in between.
    EXPECT_EQ(reach.attachedRigidbody(), &body);
    body.SetVelocity({0, 0, 5});
    Steps(50);
    EXPECT_NEAR(hand.transform().position().z, 5.0f, 1e-3f);
    EXPECT_EQ(Overlap({1, 0, 5}, 0.1f), (std::vector<std::string>{"hand"}));

    // Destroys the component and not the object. The collider loses its body but stays in the
    // world where it was, so the query still finds it.
    engine.Destroy(&body);
    EXPECT_EQ(reach.attachedRigidbody(), nullptr);
    EXPECT_EQ(Overlap({1, 0, 5}, 0.1f), (std::vector<std::string>{"hand"}));
}

// --- What the world brings up to date, and which pairs it looks for -------------------------

// Items riding a moving carrier keep their fixtures; a change under the carrier, or a turn or
// scaling of the carrier, must still move them.
TEST_F(PhysicsTest, AStackRidingItsCarrierFollowsEveryChangeUnderIt) {
    struct Case {
        const char* what;
        std::function<void(GameObject& carrier, GameObject& lower)> change;
        glm::vec3 topAt;  // where the top item's centre then is, relative to the carrier's origin
    };
    // The offsets follow from the lower item at (0, 0, -1): turned by 90 degrees it lies at (-1,
    // 0, 0), and scaled by 3 at (0, 0, -3). The top item adds only 0.3 of height, which a query
    // ignores.
    const Case cases[] = {
        {"nothing but the ride", [](GameObject&, GameObject&) {}, {0, 0, -1}},
        {"the lower item moved under the carrier",
         [](GameObject&, GameObject& lower) {
             lower.transform().SetLocalPosition({3, 0, -1});
         },
         {3, 0, -1}},
        {"the carrier turned",
         [](GameObject& carrier, GameObject&) {
             carrier.transform().SetEulerAngles({0, 90, 0});
         },
         {-1, 0, 0}},
        {"the carrier grew",
         [](GameObject& carrier, GameObject&) {
             carrier.transform().SetLocalScale({3, 1, 3});
         },
         {0, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& carrier = engine.CreateObject("carrier");
        Rigidbody& body = carrier.AddComponent<Rigidbody>();
        // The carrier's own solid sphere must stay out of the probe. Even scaled by 3 it reaches
        // 1.5, short of the item at 3.
        carrier.AddComponent<SphereCollider>().SetRadius(0.5f);
        GameObject& lower = engine.CreateObject("lower", &carrier.transform());
        lower.transform().SetLocalPosition({0, 0, -1});
        GameObject& top = engine.CreateObject("top", &lower.transform());
        top.transform().SetLocalPosition({0, 0.3f, 0});
        auto& item = top.AddComponent<SphereCollider>();
        item.SetRadius(0.1f);
        item.isTrigger = true;
        body.SetVelocity({5, 0, 0});
        // A ride of 2 m first, so that the stack has been following its carrier before anything
        // under it changes.
        Steps(20);
        // The carrier is brought to rest, with one step to settle, so that in the next step the
        // tested change is the only thing that moves.
        body.SetVelocity({0, 0, 0});
        Steps(1);
        c.change(carrier, lower);
        Steps(1);
        const glm::vec3 at = carrier.transform().position() + c.topAt;
        EXPECT_EQ(Overlap(at, 0.05f, LayerMask::All()), (std::vector<std::string>{"top"}));
        engine.Destroy(&carrier);
        Steps(1);
    }
}

// Only changed transforms, sizes and flags are synced; each kind of change must still be seen.
TEST_F(PhysicsTest, EveryKindOfChangeIsSeenOnTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(GameObject& holder, GameObject& zone)> change;
    };
    // The zone has radius 2 and the walker stands 10 away with radius 0.5, so each change must
    // close a gap of 7.5 m. Scaling by 6 gives a radius of 12, the same as the size set directly;
    // the other changes bring the centre to 10.
    const Case cases[] = {
        {"the zone's parent moved",
         [](GameObject& holder, GameObject&) {
             holder.transform().SetLocalPosition({10, 0, 0});
         }},
        {"the zone's parent scaled",
         [](GameObject& holder, GameObject&) {
             holder.transform().SetLocalScale({6, 1, 6});
         }},
        {"the zone moved under its parent",
         [](GameObject&, GameObject& zone) {
             zone.transform().SetLocalPosition({10, 0, 0});
         }},
        {"the zone grew",
         [](GameObject&, GameObject& zone) { zone.GetComponent<SphereCollider>()->SetRadius(12.0f); }},
        {"the zone's centre moved",
         [](GameObject&, GameObject& zone) {
             zone.GetComponent<SphereCollider>()->SetCenter({10, 0, 0});
         }},
        {"the zone was put under another parent",
         [](GameObject& holder, GameObject& zone) {
             GameObject& other = holder.engine().CreateObject("other");
             other.transform().SetPosition({10, 0, 0});
             // With false the zone keeps its local position of zero, so it lands at its new
             // parent's place at x = 10.
             zone.transform().SetParent(&other.transform(), false);
         }},
    };
    // A kinematic walker has no contact in Box2D: its pairs are the world's own.
    for (const Body kind : {Body::Dynamic, Body::Kinematic})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(kind == Body::Dynamic ? "dynamic walker" : "kinematic walker");
            journal.clear();
            GameObject& holder = engine.CreateObject("holder");
            GameObject& zone = engine.CreateObject("zone", &holder.transform());
            zone.AddComponent<SphereCollider>().SetRadius(2.0f);
            zone.GetComponent<SphereCollider>()->isTrigger = true;
            zone.AddComponent<Recorder>();
            GameObject& walker = Walker("walker", {10, 0, 0}, kind);
            // Both are known to the world and at rest after this. An enter in the step that
            // follows can then only come from the change.
            Steps(2);
            ASSERT_TRUE(journal.empty());
            c.change(holder, zone);
            Steps(1);
            EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));
            engine.Destroy(&holder);
            engine.Destroy(&walker);
            // One case creates this extra parent and hangs the zone under it, so destroying the
            // holder does not remove them. Left behind, that zone would meet the walker of the
            // next case.
            for (GameObject* other = engine.Find("other"); other; other = engine.Find("other"))
                engine.Destroy(other);
        }
}

TEST_F(PhysicsTest, FlagsSetAfterJoiningTheWorldTakeEffect) {
    // A solid wall turned into a trigger lets the walker through and tells both sides.
    GameObject& wall = engine.CreateObject("wall");
    auto& box = wall.AddComponent<BoxCollider>();
    box.SetSize({1, 2, 10});
    wall.AddComponent<Recorder>();
    GameObject& walker = Walker("walker", {-3, 0, 0});
    // The wall joins the world as a solid before the flag changes. Setting the flag earlier would
    // only test how the shape is first created.
    Steps(1);
    box.isTrigger = true;
    BodyOf(walker).SetVelocity({5, 0, 0});
    Steps(100);
    EXPECT_NEAR(walker.transform().position().x, 7.0f, 1e-3f);
    EXPECT_EQ(journal, (Journal{"wall +walker", "walker +wall", "wall -walker", "walker -wall"}));

    // A dynamic body made kinematic stops moving by its velocity.
    BodyOf(walker).SetVelocity({5, 0, 0});
    // The velocity of 5 is still set and would carry the body 1 m in the ten steps, yet it must
    // stay at 7.
    BodyOf(walker).isKinematic = true;
    Steps(10);
    EXPECT_NEAR(walker.transform().position().x, 7.0f, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicBodyWithOnlyTriggersGetsASolidShapeAndPushesAgain) {
    // A carried item: a kinematic body with a trigger. Given a solid shape later, it must shove a
    // standing body out of its way like any kinematic body.
    GameObject& carrier = Sphere("carrier", {-3, 0, 0}, 0.3f, true, Body::Kinematic);
    // Stands in the way of the shield, not of the carrier's own sphere: that one is a trigger and
    // pushes nothing.
    GameObject& standing = Walker("standing", {0, 0, 0});
    GameObject& shield = engine.CreateObject("shield", &carrier.transform());
    // Belongs to the carrier's body through its parent. It turns a body that had only a trigger
    // into one with a solid shape, the change that has to be noticed here.
    shield.AddComponent<SphereCollider>().SetRadius(0.5f);
    carrier.AddComponent<TransformMover>().speed = 2.0f;
    Steps(100);  // 4 m: through where the standing body was
    // The carrier ends near x = 1. Shield and standing body have radius 0.5 each, so they keep 1 m
    // between their centres, and 0.9 leaves room for the solver's tolerance.
    EXPECT_GT(standing.transform().position().x, carrier.transform().position().x + 0.9f);
}

TEST_F(PhysicsTest, PairsThatNobodyHearsAreNotKept) {
    // Two carried items in a stack: neither has anything that listens.
    auto item = [&](const std::string& name, glm::vec3 at) -> GameObject& {
        GameObject& object = engine.CreateObject(name);
        object.transform().SetPosition(at);
        // Kinematic and a trigger, so the pair meets the rule for notifying. That it has no
        // listener is the only reason not to keep it.
        object.AddComponent<Rigidbody>().isKinematic = true;
        auto& collider = object.AddComponent<SphereCollider>();
        collider.isTrigger = true;
        collider.SetRadius(0.5f);
        return object;
    };
    GameObject& lower = item("lower", {0, 0, 0});
    item("upper", {0.2f, 0, 0});
    Steps(2);
    auto& world = engine.System<platform::PhysicsWorld>();
    EXPECT_EQ(world.touchingPairCount(), 0u);

    // Someone who listens comes along: from the next step on the pair is heard, enter first.
    lower.AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(world.touchingPairCount(), 1u);
    // Only the side that listens is told. The upper item has no component that hears, so there is
    // no entry from its side.
    EXPECT_EQ(journal, (Journal{"lower +upper"}));
}

TEST_F(PhysicsTest, AStandingPairIsHeardOnceSomeoneListensAndKeptWhileTheBodyChangesKind) {
    GameObject& zone = engine.CreateObject("zone");
    auto& trigger = zone.AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    trigger.SetRadius(2.0f);
    GameObject& walker = engine.CreateObject("walker");
    walker.AddComponent<Rigidbody>();
    walker.AddComponent<SphereCollider>().SetRadius(0.5f);
    // The overlap stands for two steps without being kept, so what follows can't rely on a begin
    // event at the moment of the first touch.
    Steps(2);
    auto& world = engine.System<platform::PhysicsWorld>();
    EXPECT_EQ(world.touchingPairCount(), 0u);

    // Nothing moves, yet the pair is found as soon as one side hears.
    zone.AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +walker"}));

    // Kinematic and dynamic again, still standing inside: no leave, no second enter.
    BodyOf(walker).isKinematic = true;
    Steps(2);
    BodyOf(walker).isKinematic = false;
    Steps(2);
    EXPECT_EQ(journal, (Journal{"zone +walker"}));
    // Still one pair after both changes of kind. A pair that was dropped and found again would
    // have shown as a leave and a second enter in the journal.
    EXPECT_EQ(world.touchingPairCount(), 1u);

    BodyOf(walker).SetVelocity({5, 0, 0});
    // 5 m from the centre, past the 2.5 at which contact ends. The leave proves that the pair kept
    // through the changes is still followed.
    Steps(50);
    EXPECT_EQ(journal, (Journal{"zone +walker", "zone -walker"}));
}

TEST_F(PhysicsTest, PairsWithoutADynamicBodyFollowWhatMovesAndStandWhileNothingDoes) {
    // A listening zone without a body, items that hear nothing (kinematic bodies with a trigger,
    // as stacked items are) and a kinematic character that hears: none has a contact in Box2D.
    auto item = [&](const std::string& name, glm::vec3 at) -> GameObject& {
        GameObject& object = engine.CreateObject(name);
        object.transform().SetPosition(at);
        object.AddComponent<Rigidbody>().isKinematic = true;
        auto& collider = object.AddComponent<SphereCollider>();
        collider.isTrigger = true;
        collider.SetRadius(0.5f);
        return object;
    };
    GameObject& zone = Zone("zone", {0, 0, 0});
    item("item", {1, 0, 0});
    GameObject& far = item("far", {10, 0, 0});
    // Solid, unlike the items, and listening. It is 2 m away from the first item, and they touch
    // only below 1 m, so at the start it meets the zone alone.
    GameObject& bot = Walker("bot", {-1, 0, 0}, Body::Kinematic);
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +item", "zone +bot", "bot +zone"}));
    auto& world = engine.System<platform::PhysicsWorld>();

    struct Case {
        const char* what;
        std::function<void()> change;
        Journal heard;  // in the step after the change
    };
    // The rows build on each other: each starts with the positions, radii and layer rules that the
    // row before left behind. Moving, removing or reordering one changes what the later rows must
    // hear.
    const Case cases[] = {
        {"nothing moves", [] {}, {}},
        {"the zone is moved away by code",
         [&] {
             zone.transform().SetPosition({20, 0, 0});
         },
         {"zone -item", "zone -bot", "bot -zone"}},
        {"and back",
         [&] {
             zone.transform().SetPosition({0, 0, 0});
         },
         {"zone +item", "zone +bot", "bot +zone"}},
        {"an item is put into the zone",
         [&] {
             far.transform().SetPosition({0, 0, 1});
         },
         {"zone +far"}},
        // Both sides look again in the same step; the pair is still found once.
        {"the item and the character move onto each other",
         [&] {
             // The two end 0.8 m apart, below the sum of their radii of 1, and both stay within
             // 2.5 of the zone. So the only news is their own pair, and only the bot hears it.
             far.transform().SetPosition({0.3f, 0, 1});
             bot.transform().SetPosition({0.3f, 0, 1.8f});
         },
         {"bot +far"}},
        {"layer 0 no longer meets itself",
         [&] { world.SetLayerCollision(0, 0, false); },
         {"zone -item", "zone -far", "zone -bot", "bot -zone", "bot -far"}},
        {"and meets again",
         [&] { world.SetLayerCollision(0, 0, true); },
         {"zone +item", "zone +far", "zone +bot", "bot +zone", "bot +far"}},
        {"the zone shrinks",
         [&] { zone.GetComponent<SphereCollider>()->SetRadius(0.1f); },
         {"zone -item", "zone -far", "zone -bot", "bot -zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        c.change();
        Steps(1);
        EXPECT_EQ(journal, c.heard);
        // Standing still afterwards changes nothing.
        journal.clear();
        // A pair that stands must be neither lost nor announced again while nothing changes.
        Steps(20);
        EXPECT_EQ(journal, Journal{});
    }
    // The shrunken zone reaches 0.1 + 0.5 = 0.6, and nothing lies that close to it any more.
    EXPECT_EQ(world.touchingPairCount(), 1u);  // the bot with the far item
}

// Trigger hooks declared out of reach still make their object one that hears.
class HiddenListener : public platform::Component {
public:
    int heard = 0;

private:
    // Private here, but the call goes through the base class and C++ checks access on the type
    // used for the call. Detecting listeners by naming this method on the derived class would miss
    // it.
    void OnTriggerEnter(Collider&) override { ++heard; }
};

TEST_F(PhysicsTest, AnObjectWithHiddenTriggerHooksStillHears) {
    GameObject& zone = engine.CreateObject("zone");
    auto& collider = zone.AddComponent<SphereCollider>();
    collider.isTrigger = true;
    collider.SetRadius(2.0f);
    auto& listener = zone.AddComponent<HiddenListener>();
    GameObject& walker = engine.CreateObject("walker");
    walker.AddComponent<Rigidbody>();
    walker.AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(listener.heard, 1);
}

TEST_F(PhysicsTest, LayersKeptApartMeetNeitherAsTriggersNorAsSolids) {
    std::string error;
    ASSERT_TRUE(Layers::Define(20, "ApartA", &error)) << error;
    ASSERT_TRUE(Layers::Define(21, "ApartB", &error)) << error;
    auto& world = engine.System<platform::PhysicsWorld>();
    // Layers meet unless they are told otherwise, so a fresh pair of layers needs no setup.
    EXPECT_TRUE(world.LayersCollide(20, 21));

    GameObject& zone = Zone("zone", {0, 0, 0});
    zone.SetLayer(20);
    GameObject& walker = Walker("walker", {0, 0, 0});
    walker.SetLayer(21);
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));

    // Told apart while touching: the pair ends on the next step, and both hear the leave.
    journal.clear();
    // The order of the two layers is swapped compared with the checks around it: the rule holds
    // both ways. A layer's meeting with itself is a separate entry and stays as it was.
    world.SetLayerCollision(21, 20, false);
    EXPECT_FALSE(world.LayersCollide(20, 21));
    EXPECT_TRUE(world.LayersCollide(20, 20));
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone -walker", "walker -zone"}));

    // A solid wall on a layer apart lets the walker through.
    GameObject& wall = engine.CreateObject("wall");
    wall.SetLayer(20);
    wall.AddComponent<BoxCollider>().SetSize({1, 2, 10});
    wall.transform().SetPosition({3, 0, 0});
    BodyOf(walker).SetVelocity({5, 0, 0});
    // 10 m from the origin, straight through the wall, whose faces are at x = 2.5 and 3.5.
    Steps(100);
    EXPECT_NEAR(walker.transform().position().x, 10.0f, 1e-3f);

    // Together again, the wall stops the walker on its way back.
    world.SetLayerCollision(20, 21, true);
    BodyOf(walker).SetVelocity({-5, 0, 0});
    Steps(100);
    // Coming from 10, the walker meets the far face at 3.5 and stops with its centre one radius
    // before it, at 4. Unhindered it would be back near 0.
    EXPECT_NEAR(walker.transform().position().x, 4.0f, 0.02f);
}

// The layer counts as it stands at each step, however late it was set: a touching pair ends when
// one side moves to a layer kept apart, and starts again on a layer that meets (a number outside
// the matrix meets every layer).
TEST_F(PhysicsTest, AnObjectMovedToAnotherLayerIsFilteredByItsNewLayer) {
    auto& world = engine.System<platform::PhysicsWorld>();
    world.SetLayerCollision(22, 23, false);
    GameObject& zone = Zone("zone", {0, 0, 0});
    zone.SetLayer(22);
    GameObject& walker = Walker("walker", {0, 0, 0});
    Steps(1);
    EXPECT_EQ(journal, (Journal{"zone +walker", "walker +zone"}));

    // The moves run in order on the same walker, each from the layer the last one set. Setting 23
    // a second time changes nothing, so that row expects silence.
    const struct {
        int layer;
        Journal heard;
    } moves[] = {
        {23, {"zone -walker", "walker -zone"}},
        {23, {}},
        {Layers::kCount + 5, {"zone +walker", "walker +zone"}},
        {23, {"zone -walker", "walker -zone"}},
        {0, {"zone +walker", "walker +zone"}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.layer);
        journal.clear();
        // Nothing is moved between the rows, so the world must notice the new layer by itself,
        // without a changed transform to point to it.
        walker.SetLayer(move.layer);
        Steps(1);
        EXPECT_EQ(journal, move.heard);
    }
}

// A query brings up to date only what its mask can find; the rest waits for the next sync, and
// what the query finds is where the transforms now say.
TEST_F(PhysicsTest, AQueryBringsOnlyItsLayersUpToDate) {
    ASSERT_TRUE(Layers::Define(8, "Item"));
    ASSERT_TRUE(Layers::Define(9, "Resource"));
    const LayerMask resources = LayerMask::Of({"Resource"});
    const LayerMask items = LayerMask::Of({"Item"});
    GameObject& node = Sphere("node", {0, 0, 0}, 0.5f, true);
    node.SetLayer(9);
    GameObject& item = Sphere("item", {0, 0, 0}, 0.5f, true);
    item.SetLayer(8);
    // An item carried by a cart that code moves: the cart's body must follow for the item.
    GameObject& cart = engine.CreateObject("cart");
    cart.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& load = Sphere("load", {0, 0, 0}, 0.5f, true);
    // Both are at the origin, so the load has no offset and later stands exactly where the cart
    // is.
    load.transform().SetParent(&cart.transform());
    load.SetLayer(8);
    Steps(1);
    auto& world = engine.System<platform::PhysicsWorld>();
    // A running total, so the checks below compare against this value and not against zero.
    const std::uint64_t synced = world.syncedColliderCount();

    node.transform().SetPosition({10, 0, 0});
    item.transform().SetPosition({10, 0, 0});
    cart.transform().SetPosition({20, 0, 0});
    // The item was moved to this same place but is on the other layer, so it is neither found nor
    // synced.
    EXPECT_EQ(Overlap({10, 0, 0}, 0.1f, resources), (std::vector<std::string>{"node"}));
    EXPECT_TRUE(Overlap({0, 0, 0}, 0.1f, resources).empty());
    EXPECT_EQ(world.syncedColliderCount(), synced + 1);  // the items were left as they were

    // The load is found at 20 although only its cart was moved: the query has to move the cart's
    // body for it. The sync counted in this query is that of the item, which was moved on its own.
    EXPECT_EQ(Overlap({20, 0, 0}, 0.1f, items), (std::vector<std::string>{"load"}));
    EXPECT_EQ(Overlap({10, 0, 0}, 0.1f, items | resources), (std::vector<std::string>{"node", "item"}));
    EXPECT_TRUE(Overlap({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(world.syncedColliderCount(), synced + 2);  // the load only rode along with the cart
    Steps(1);
    // Both counted changes were already dealt with by the queries, so the step must not repeat
    // that work.
    EXPECT_EQ(world.syncedColliderCount(), synced + 2);
}

// An item that rode along for a while is still heard when it is moved under its carrier, again
// and again.
TEST_F(PhysicsTest, AnItemMovedUnderItsCarrierBetweenRidesIsSeenEachTime) {
    GameObject& carrier = engine.CreateObject("carrier");
    Rigidbody& body = carrier.AddComponent<Rigidbody>();
    GameObject& lower = engine.CreateObject("lower", &carrier.transform());
    GameObject& top = Sphere("top", {0, 0, 0}, 0.1f, true);
    top.transform().SetParent(&lower.transform(), false);
    // The offset of the lower object under the carrier as it was during the ride. It is updated
    // only after the checks, just before the new offset is applied.
    float under = 0.0f;
    for (const float x : {1.0f, -2.0f, 3.0f}) {
        SCOPED_TRACE(x);
        body.SetVelocity({5, 0, 0});
        Steps(3);
        // Read in the middle of the ride, and after it: the placements follow the carrier.
        EXPECT_FLOAT_EQ(top.transform().position().x, carrier.transform().position().x + under);
        Steps(2);
        EXPECT_FLOAT_EQ(top.transform().position().x, carrier.transform().position().x + under);
        under = x;
        body.SetVelocity({0, 0, 0});
        // The carrier has come to rest by the end of this step. The move under it is then the only
        // change and can't be picked up by chance along with the ride.
        Steps(1);
        lower.transform().SetLocalPosition({x, 0, 0});
        Steps(1);
        const glm::vec3 at = carrier.transform().position() + glm::vec3(x, 0, 0);
        EXPECT_EQ(Overlap(at, 0.05f), (std::vector<std::string>{"top"}));
    }
}

// Whether two circles right at their edge touch is decided exactly as Box2D's own test decides
// it, by pairs and by queries alike (the world works circles out by itself).
TEST_F(PhysicsTest, CirclesAtTheirEdgeTouchExactlyWhenBox2DSaysSo) {
    auto& world = engine.System<platform::PhysicsWorld>();
    const b2Transform origin(b2Vec2(0, 0), b2Rot(0.0f));
    int touching = 0;
    int apart = 0;
    // Several sizes and directions are needed because rounding in the squared distances depends on
    // the numbers themselves.
    for (const auto& [zoneRadius, walkerRadius] : {std::pair{2.0f, 0.37f}, {0.7f, 0.3f}, {3.3f, 1.1f}}) {
        GameObject& zone = Zone("zone", {0, 0, 0}, zoneRadius);
        b2CircleShape zoneShape;
        zoneShape.m_radius = zoneRadius;
        b2CircleShape walkerShape;
        walkerShape.m_radius = walkerRadius;
        for (const float angle : {0.0f, 0.7f, 2.1f, 3.9f}) {
            // From a few floats inside the edge to a few beyond where Box2D's tolerance ends.
            float distance = zoneRadius + walkerRadius;
            // Starts six representable floats below the sum of the radii. The loop after this
            // climbs 24 floats one by one, so neighbouring samples differ by the smallest possible
            // amount.
            for (int i = 0; i < 6; ++i)
                distance = std::nextafter(distance, 0.0f);
            for (int i = 0; i < 24; ++i, distance = std::nextafter(distance, 10.0f)) {
                const glm::vec3 place(distance * std::cos(angle), 0.0f, distance * std::sin(angle));
                SCOPED_TRACE(testing::Message() << zoneRadius << " and " << walkerRadius << " at angle "
                                                << angle << ", distance " << distance);
                // Kinematic against a zone without a body: Box2D makes no contact for this pair,
                // so the result comes from the world's own circle test.
                GameObject& walker = Sphere("walker", place, walkerRadius, false, Body::Kinematic);
                Steps(1);
                // The plane's z is Box2D's y. The shapes are circles, so no rotation is needed.
                const b2Transform there(b2Vec2(place.x, place.z), b2Rot(0.0f));
                const bool expected = b2TestOverlap(&zoneShape, 0, &walkerShape, 0, origin, there);
                (expected ? touching : apart) += 1;
                EXPECT_EQ(world.touchingPairCount(), expected ? 1u : 0u);
                b2CircleShape probe;
                probe.m_radius = walkerRadius;
                // The centre goes into the shape here and not into the transform as above. At this
                // precision the two ways may round differently, so the query gets an expected
                // value of its own.
                probe.m_p = there.p;
                const bool queried = b2TestOverlap(&probe, 0, &zoneShape, 0, origin, origin);
                // The walker stands at the centre of the query and is found every time, which
                // makes 1. The zone brings it to 2 if it touches.
                EXPECT_EQ(Overlap(place, walkerRadius).size(), queried ? 2u : 1u);
                engine.Destroy(&walker);
                Steps(1);
            }
        }
        engine.Destroy(&zone);
    }
    // The sweeps crossed the edge.
    EXPECT_GT(touching, 24);
    // 3 pairs of radii, 4 angles and 24 distances give 288 samples. Requiring more than 24 on each
    // side guards against a sweep that tests only one answer.
    EXPECT_GT(apart, 24);
}

// A carrier moved by code, taken off a parent that was moved meanwhile, and destroyed: the moves
// that follow must neither miss what is left nor look at the freed carrier (for the sanitizer
// run).
TEST_F(PhysicsTest, MovesAfterACarrierIsDestroyedStillReachWhatIsLeft) {
    GameObject& yard = engine.CreateObject("yard");
    GameObject& shelf = engine.CreateObject("shelf", &yard.transform());
    GameObject& cart = engine.CreateObject("cart", &shelf.transform());
    cart.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& load = Sphere("load", {0, 0, 0}, 0.5f, true);
    load.transform().SetParent(&cart.transform(), false);
    GameObject& post = Sphere("post", {0, 0, 0}, 0.5f, true);
    post.transform().SetParent(&yard.transform(), false);
    Steps(1);
    // After the frame's step, as a game's Update would: the cart's change waits for the next.
    struct OnceInUpdate : platform::Component {
        std::function<void()> act;
        void Update() override {
            // Takes the function out before calling it, so it runs in the first frame only. In the
            // second frame the cart it refers to no longer exists.
            if (act) std::exchange(act, nullptr)();
        }
    };
    yard.AddComponent<OnceInUpdate>().act = [&] {
        // The order is the point: the cart changes, then the shelf above it, and only then does
        // the cart leave the shelf and get destroyed. Its change is still waiting to be synced
        // while the chain of parents under which it was made is already gone.
        cart.transform().SetLocalPosition({1, 0, 0});
        shelf.transform().SetLocalPosition({2, 0, 0});
        cart.transform().SetParent(nullptr);
        engine.Destroy(&cart);
    };
    // The first frame makes the changes and destroys the cart at its end. The second brings the
    // step that has to work through the changes left waiting.
    Steps(2);
    ASSERT_EQ(engine.Find("cart"), nullptr);
    // Moves the post only through its parent. If the yard or the post were still taken as already
    // noted after the cart's removal, the query would find the post at its old place.
    yard.transform().SetLocalPosition({10, 0, 0});
    EXPECT_EQ(Overlap({10, 0, 0}, 0.1f), (std::vector<std::string>{"post"}));
    // The post has left the origin and the load was destroyed together with its cart, so neither
    // may be found there.
    EXPECT_TRUE(Overlap({0, 0, 0}, 0.1f).empty());
}

}  // namespace
