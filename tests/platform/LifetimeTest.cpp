/*
 * Drives an engine frame by frame and checks which component hooks run, in what order and in which
 * frame, as objects are created, switched, destroyed or carried across scene loads. Components
 * append one line per hook call to a shared journal, and a test compares the whole journal with a
 * list, so a missing, extra or misplaced call fails it. The fixture empties the journal before
 * each test, and a test empties it again where its setup entries don't matter. Calls made between
 * frames take effect at once; a destroy asked for inside a frame waits for its end.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::Handle;

std::vector<std::string> journal;

// Records every hook with its object's name and the frame.
class Hooks : public platform::Component {
public:
    // Lower orders go first: in the scene test below -100 awakes before 0, and 0 before 10.
    explicit Hooks(int order = 0) : order_(order) {}
    int ExecutionOrder() const override { return order_; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (logUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Off unless a test sets it, so a journal spanning several frames holds Update entries only
    // where updates are under test.
    bool logUpdates = false;

private:
    // Makes entries such as "parent.OnDisable@3". The count is read at the moment of the call, so
    // a hook run between frames carries the number of the last frame: switching an object on after
    // two frames gives "@2".
    void Note(const char* hook) {
        journal.push_back(gameObject().name() + "." + hook + "@" +
                          std::to_string(engine().time().frameCount));
    }
    int order_;
};

class LifetimeTest : public testing_support::TestWorld {
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(LifetimeTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    // Brings the count to 1, so the two later runs appear in the journal as frames 2 and 3.
    RunFrames(1);
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent.transform());
    parent.AddComponent<Hooks>();
    child.AddComponent<Hooks>();
    // Handles turn null when their target dies, while the references above dangle. After the
    // destroying frame only the handles may be read.
    Handle<GameObject> parentHandle(parent);
    Handle<Hooks> childHooks(child.GetComponent<Hooks>());
    journal.clear();

    struct Destroyer : platform::Component {
        GameObject* victim = nullptr;
        bool stillThereAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            engine().Destroy(victim);
            // A handle made after the Destroy call still resolves, which shows that the object
            // outlives the call and goes later in the frame.
            stillThereAfterDestroy = Handle<GameObject>(victim).get() != nullptr;
            victim = nullptr;
        }
    };
    auto& destroyer = engine.CreateObject("destroyer").AddComponent<Destroyer>();
    RunFrames(1);  // the destroyer starts
    destroyer.victim = &parent;
    RunFrames(1);

    EXPECT_TRUE(destroyer.stillThereAfterDestroy);
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHooks);
    // Destruction goes through the tree by phase: parent and child are both disabled, parent
    // first, before either gets OnDestroy.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"parent.Start@2", "child.Start@2", "parent.OnDisable@3",
                                        "child.OnDisable@3", "parent.OnDestroy@3", "child.OnDestroy@3"}));
    EXPECT_EQ(engine.FindObjectsOfType<Hooks>().size(), 0u);
}

TEST_F(LifetimeTest, DelayedDestroyWaitsOnTheGameClock) {
    auto& object = engine.CreateObject("late");
    Handle<GameObject> handle(object);
    // With one frame already gone, a delay counted from the engine's start would end at frame 30,
    // one too early; counted from the call it ends at frame 31.
    engine.Tick(kFrame);
    engine.Destroy(&object, 0.5);
    RunFrames(29);  // 0.5 s are thirty frames of 1/60 s
    EXPECT_TRUE(handle);
    RunFrames(1);
    EXPECT_FALSE(handle);
}

// Nothing awakes until the scene is built. Then Awake and OnEnable run as a pair per component,
// sorted by execution order; among equal orders a parent comes before its child, and "b" before
// the later root "c".
TEST_F(LifetimeTest, AwakeOrderFollowsExecutionOrderThenHierarchy) {
    engine.RegisterScene("S", [](platform::Engine& e) {
        auto& a = e.CreateObject("a");
        a.AddComponent<Hooks>(0);
        auto& b = e.CreateObject("b", &a.transform());
        b.AddComponent<Hooks>(0);
        auto& boot = e.CreateObject("boot");
        boot.AddComponent<Hooks>(-100);
        auto& late = e.CreateObject("late");
        late.AddComponent<Hooks>(10);
        auto& c = e.CreateObject("c");
        c.AddComponent<Hooks>(0);
    });
    ASSERT_TRUE(engine.LoadScene("S"));
    EXPECT_EQ(journal, (std::vector<std::string>{"boot.Awake@0", "boot.OnEnable@0", "a.Awake@0",
                                                 "a.OnEnable@0", "b.Awake@0", "b.OnEnable@0", "c.Awake@0",
                                                 "c.OnEnable@0", "late.Awake@0", "late.OnEnable@0"}));
}

TEST_F(LifetimeTest, StartRunsOnceBeforeTheFirstUpdateAndWaitsForActivation) {
    auto& object = engine.CreateObject("o");
    // Outside a frame and outside a build, Awake and OnEnable run inside AddComponent, hence both
    // at 0 although the object is switched off on the next line.
    object.AddComponent<Hooks>().logUpdates = true;
    object.SetActive(false);
    RunFrames(2);
    object.SetActive(true);
    RunFrames(2);
    // Switching off and on between two frames gives OnDisable and OnEnable at 4, but no second
    // Start: frame 5 holds only an Update.
    object.SetActive(false);
    object.SetActive(true);
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.Awake@0", "o.OnEnable@0", "o.OnDisable@0", "o.OnEnable@2",
                                                 "o.Start@3", "o.Update@3", "o.Update@4", "o.OnDisable@4",
                                                 "o.OnEnable@4", "o.Update@5"}));
}

TEST_F(LifetimeTest, ADisabledComponentStartsInTheFrameAfterItIsEnabledInExecutionOrder) {
    auto& late = engine.CreateObject("late").AddComponent<Hooks>(5);
    late.SetEnabled(false);
    RunFrames(3);
    late.SetEnabled(true);
    // "early" is created after "late" was enabled, yet starts before it: components waiting for
    // Start are sorted by execution order, not by how long they have waited.
    engine.CreateObject("early").AddComponent<Hooks>(-5);
    journal.clear();
    RunFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Start@4", "late.Start@4"}));
}

TEST_F(LifetimeTest, AnInactiveObjectAwakesOnItsFirstActivation) {
    // The build holds Awake back, so the object can be switched off first. EndBuild then passes
    // over it because it is inactive, and Awake runs later, inside SetActive, without needing a
    // frame.
    engine.BeginBuild();
    auto& object = engine.CreateObject("sleeper");
    object.AddComponent<Hooks>();
    object.SetActive(false);
    engine.EndBuild();
    EXPECT_TRUE(journal.empty());
    RunFrames(1);
    object.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"sleeper.Awake@1", "sleeper.OnEnable@1"}));
}

TEST_F(LifetimeTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : platform::Component {
        bool spawned = false;
        void Update() override {
            // Without the flag each frame would add another object and its entries to the journal.
            if (spawned) return;
            spawned = true;
            engine().CreateObject("spawn").AddComponent<Hooks>().logUpdates = true;
        }
    };
    engine.CreateObject("spawner").AddComponent<Spawner>();
    RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"spawn.Awake@1", "spawn.OnEnable@1", "spawn.Start@2",
                                                 "spawn.Update@2", "spawn.Update@3"}));
}

TEST_F(LifetimeTest, TemplatesBuildTheWholeTreeBeforeAwake) {
    struct Counter : platform::Component {
        // Stays -1 if Awake never runs. The component is added before the children, so an Awake
        // run straight away would record 0 instead of 3.
        int childrenAtAwake = -1;
        void Awake() override { childrenAtAwake = transform().childCount(); }
    };
    engine.templates().Register("Stations/Hut", [](GameObject& root) {
        root.AddComponent<Counter>();
        root.transform().SetLocalPosition({0, 0, 1});
        for (int i = 0; i < 3; ++i)
            root.engine().CreateObject("part", &root.transform());
    });
    auto& slot = engine.CreateObject("slot");
    slot.transform().SetPosition({10, 0, 0});
    GameObject* hut = engine.Instantiate("Stations/Hut", &slot.transform());
    ASSERT_NE(hut, nullptr);
    // The instance takes the last part of the template's path as its name.
    EXPECT_EQ(hut->name(), "Hut");
    EXPECT_EQ(hut->GetComponent<Counter>()->childrenAtAwake, 3);
    EXPECT_EQ(hut->transform().position(), glm::vec3(10, 0, 1));  // keeps its local placement
    EXPECT_EQ(engine.Instantiate("Stations/Missing"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Counter>(), hut->GetComponent<Counter>());
}

TEST_F(LifetimeTest, SceneLoadUnloadsAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    engine.RegisterScene("A", [](platform::Engine& e) { e.CreateObject("inA").AddComponent<Hooks>(); });
    engine.RegisterScene("B", [](platform::Engine& e) { e.CreateObject("inB").AddComponent<Hooks>(); });
    ASSERT_TRUE(engine.LoadScene("A"));
    auto& keeper = engine.CreateObject("keeper");
    keeper.AddComponent<Hooks>();
    // Exempts the object from the scene change: the journal below has entries for inA and inB, but
    // none for keeper.
    engine.DontDestroyOnLoad(keeper);
    RunFrames(1);
    journal.clear();

    bool done = false;
    EXPECT_FALSE(engine.LoadSceneAsync("Nowhere"));
    // The callback looks for an object of the new scene, so `done` turns true only if it runs
    // after B has been built.
    ASSERT_TRUE(engine.LoadSceneAsync("B", [&] { done = engine.Find("inB") != nullptr; }));
    EXPECT_NE(engine.Find("inA"), nullptr);
    RunFrames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(engine.activeScene(), "B");
    EXPECT_EQ(engine.Find("inA"), nullptr);
    EXPECT_NE(engine.Find("keeper"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"inA.OnDisable@2", "inA.OnDestroy@2", "inB.Awake@2",
                                                 "inB.OnEnable@2"}));
}

// Sibling order decides, not creation order. Created as a, a1, a2, b, c, the objects awake as c,
// a, a2, a1, b, because c moves to the front of the roots and a2 to the front of a's children.
TEST_F(LifetimeTest, AwakeFollowsTheHierarchyWhereItDiffersFromCreationOrder) {
    engine.RegisterScene("S", [](platform::Engine& e) {
        auto& a = e.CreateObject("a");
        a.AddComponent<Hooks>();
        e.CreateObject("a1", &a.transform()).AddComponent<Hooks>();
        auto& a2 = e.CreateObject("a2", &a.transform());
        a2.AddComponent<Hooks>();
        a2.transform().SetSiblingIndex(0);
        e.CreateObject("b").AddComponent<Hooks>();
        auto& c = e.CreateObject("c");
        c.AddComponent<Hooks>();
        c.transform().SetSiblingIndex(0);
    });
    ASSERT_TRUE(engine.LoadScene("S"));
    std::vector<std::string> awakes;
    for (const std::string& line : journal) {
        // Cuts the entry at its first dot to get the object's name, so the names used here must
        // not contain one.
        if (line.find(".Awake") != std::string::npos) awakes.push_back(line.substr(0, line.find('.')));
    }
    EXPECT_EQ(awakes, (std::vector<std::string>{"c", "a", "a2", "a1", "b"}));
}

// --- Destroys requested from inside the engine's own walks --------------------------------------

// Destroys its own object (victim null) or another one, if that still exists, from one of its hooks.
class DestroyFrom : public Hooks {
public:
    enum class When { Awake, OnDisable, OnDestroy };
    // A null victim is kept as a flag, because a null handle later on could equally mean that a
    // real victim has died.
    DestroyFrom(When when, GameObject* victim) : when_(when), self_(!victim), victim_(victim) {}
    void Awake() override {
        // Logged before striking, so this entry precedes whatever the destroy sets off. The other
        // two hooks keep the same order.
        Hooks::Awake();
        if (when_ == When::Awake) Strike();
    }
    void OnDisable() override {
        Hooks::OnDisable();
        if (when_ == When::OnDisable) Strike();
    }
    void OnDestroy() override {
        Hooks::OnDestroy();
        if (when_ == When::OnDestroy) Strike();
    }

private:
    void Strike() { engine().Destroy(self_ ? &gameObject() : victim_.get()); }
    When when_;
    bool self_;
    // The victim may die before this object's hook comes up; the handle then gives null where a
    // raw pointer would dangle.
    Handle<GameObject> victim_;
};

TEST_F(LifetimeTest, AnAwakeThatDestroysItsOwnObjectDuringInstantiateBetweenFrames) {
    engine.templates().Register("Doomed", [](GameObject& root) {
        root.AddComponent<DestroyFrom>(DestroyFrom::When::Awake, nullptr);
        root.AddComponent<Hooks>();
        root.engine().CreateObject("part", &root.transform()).AddComponent<Hooks>();
    });
    const std::size_t before = engine.objectCount();
    EXPECT_EQ(engine.Instantiate("Doomed"), nullptr) << "the object is gone when Instantiate returns";
    EXPECT_EQ(engine.objectCount(), before);
    // The object dies before it is enabled, so neither OnEnable nor OnDisable appears. The second
    // Hooks and the one on "part" never awoke and therefore get no OnDestroy either.
    EXPECT_EQ(journal, (std::vector<std::string>{"Doomed.Awake@0", "Doomed.OnDestroy@0"}));
    EXPECT_TRUE(engine.FindObjectsOfType<Hooks>().empty());
}

TEST_F(LifetimeTest, AChildsOnDestroyThatDestroysItsParent) {
    for (const bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "inside a frame" : "between frames");
        journal.clear();
        auto& parent = engine.CreateObject("parent");
        parent.AddComponent<Hooks>();
        auto& child = engine.CreateObject("child", &parent.transform());
        child.AddComponent<DestroyFrom>(DestroyFrom::When::OnDestroy, &parent);
        Handle<GameObject> parentHandle(parent);
        const std::size_t before = engine.objectCount();
        RunFrames(1);
        // The engine lives through both passes. The first destroys between frames at count 1; the
        // second starts its objects in frame 2 and destroys inside frame 3, hence the added 1.
        const std::uint64_t frame = engine.time().frameCount + (inFrame ? 1 : 0);
        journal.clear();
        if (inFrame) {
            engine.After(0, [&] { engine.Destroy(&child); });
            RunFrames(1);
        } else {
            engine.Destroy(&child);
        }
        std::string at = "@";
        at += std::to_string(frame);
        EXPECT_FALSE(parentHandle);
        EXPECT_EQ(engine.objectCount(), before - 2);
        // The parent is condemned only by the child's OnDestroy, so the child finishes both hooks
        // before the parent begins, unlike a destroy that starts at the parent.
        EXPECT_EQ(journal, (std::vector<std::string>{"child.OnDisable" + at, "child.OnDestroy" + at,
                                                     "parent.OnDisable" + at, "parent.OnDestroy" + at}));
    }
}

TEST_F(LifetimeTest, AnOnDisableThatDestroysASiblingWhileTheParentIsDeactivated) {
    auto& parent = engine.CreateObject("parent");
    auto& first = engine.CreateObject("first", &parent.transform());
    auto& second = engine.CreateObject("second", &parent.transform());
    first.AddComponent<DestroyFrom>(DestroyFrom::When::OnDisable, &second);
    second.AddComponent<Hooks>();
    journal.clear();
    // The walk over the children is under way when the hook of "first" removes "second", the next
    // one in line. That one must still get exactly one OnDisable, followed by its OnDestroy.
    parent.SetActive(false);
    EXPECT_EQ(parent.transform().childCount(), 1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first.OnDisable@0", "second.OnDisable@0", "second.OnDestroy@0"}));
}

TEST_F(LifetimeTest, ObjectsMadeUnderADyingObjectByItsOnDestroyGoWithIt) {
    struct Mourner : platform::Component {
        // Must be set before the object dies, since OnDestroy writes through it without a check.
        Handle<GameObject>* made = nullptr;
        void OnDestroy() override {
            GameObject& wreath = engine().CreateObject("wreath", &transform());
            wreath.AddComponent<Hooks>();
            *made = wreath;
        }
    };
    Handle<GameObject> wreath;
    auto& object = engine.CreateObject("mourned");
    object.AddComponent<Mourner>().made = &wreath;
    // Counted before the wreath exists, so `before - 1` means that the wreath made in between has
    // gone as well.
    const std::size_t before = engine.objectCount();
    engine.Destroy(&object);
    EXPECT_FALSE(wreath);
    EXPECT_EQ(engine.objectCount(), before - 1);
    EXPECT_TRUE(engine.FindObjectsOfType<Hooks>().empty());
}

TEST(EngineTeardownTest, AnOnDestroyThatDestroysAnotherRootWhileTheEngineEnds) {
    journal.clear();
    {
        // The inner block ends the engine before the journal is compared. The first two objects
        // name each other as victims, yet each is torn down once, and "third" still gets its turn.
        platform::Engine engine;
        auto& first = engine.CreateObject("first");
        auto& second = engine.CreateObject("second");
        first.AddComponent<DestroyFrom>(DestroyFrom::When::OnDestroy, &second);
        second.AddComponent<DestroyFrom>(DestroyFrom::When::OnDestroy, &first);
        engine.CreateObject("third").AddComponent<Hooks>();
        journal.clear();
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first.OnDisable@0", "first.OnDestroy@0", "second.OnDisable@0",
                                        "second.OnDestroy@0", "third.OnDisable@0", "third.OnDestroy@0"}));
}

// --- Frame hooks ----------------------------------------------------------------------------------

TEST_F(LifetimeTest, AFrameHookThatAddsHooksToItsOwnPhase) {
    // Systems created on first use plug themselves in, possibly from inside another system's hook.
    struct Counts {
        platform::Engine* engine;
        int added = 0;
        int addedRan = 0;
        int secondRan = 0;
    } counts{&engine};
    // One pointer: small enough to live inside the hook itself, so a moved hook would be noticed.
    engine.AddFrameHook(platform::FramePhase::Draw, [c = &counts] {
        // A single burst: on the second pass `added` is already 64, so nothing more is added. The
        // added hooks then run once each, giving 64.
        while (c->added < 64) {
            ++c->added;
            c->engine->AddFrameHook(platform::FramePhase::Draw, [c] { ++c->addedRan; });
        }
    });
    engine.AddFrameHook(platform::FramePhase::Draw, [c = &counts] { ++c->secondRan; });
    RunFrames(1);
    EXPECT_EQ(counts.secondRan, 1);
    EXPECT_EQ(counts.addedRan, 0) << "hooks added during a pass run from the next pass on";
    RunFrames(1);
    EXPECT_EQ(counts.secondRan, 2);
    EXPECT_EQ(counts.addedRan, 64);
}

TEST_F(LifetimeTest, TransformHierarchyKeepsWorldPlacementAndChildOrder) {
    auto& parent = engine.CreateObject("parent");
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    auto& child = engine.CreateObject("child");
    child.transform().SetPosition({1, 0, 1});
    child.transform().SetParent(&parent.transform());
    // Attaching keeps the world position by changing the local one: seen from a parent at (1, 0,
    // 0) with yaw 90, the child's local position becomes (-1, 0, 0).
    const glm::vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 1, 1e-5);
    EXPECT_NEAR(world.z, 1, 1e-5);
    // Yaw 90 turns forward (+z) to +x.
    EXPECT_NEAR(parent.transform().forward().x, 1, 1e-5);
    auto& second = engine.CreateObject("second", &parent.transform());
    second.transform().SetSiblingIndex(0);
    EXPECT_EQ(parent.transform().GetChild(0), &second.transform());
    EXPECT_EQ(child.transform().GetSiblingIndex(), 1);
    // From (1, 0, 1) the target lies along world +z, so the child has to make up for its parent's
    // yaw.
    child.transform().LookAt(glm::vec3(1, 0, 5));
    EXPECT_NEAR(child.transform().forward().z, 1, 1e-5);
}

// The frame calls each per-frame hook only on the component types that have it; a hook declared
// out of reach or inherited from a base in between must still be called.
class HiddenHooks : public platform::Component {
public:
    // One letter per call, so the string shows both the number of calls and their order.
    std::string calls;

private:
    void FixedUpdate() override { calls += "F"; }
    void Update() override { calls += "U"; }
    void LateUpdate() override { calls += "L"; }
};
class InheritedHooks : public HiddenHooks {};
class OnlyLate : public platform::Component {
public:
    std::string calls;
    void LateUpdate() override { calls += "L"; }
};

TEST_F(LifetimeTest, EveryPerFrameHookAComponentHasIsCalledHoweverItIsDeclared) {
    auto& object = engine.CreateObject("hooks");
    auto& hidden = object.AddComponent<HiddenHooks>();
    auto& inherited = object.AddComponent<InheritedHooks>();
    auto& late = object.AddComponent<OnlyLate>();
    RunFrames(2, 0.02);  // one fixed step a frame; the first comes before Start
    // Frame 1 gives U and L, as its fixed step finds the component not yet started; frame 2 gives
    // F, U and L.
    EXPECT_EQ(hidden.calls, "ULFUL");
    EXPECT_EQ(inherited.calls, "ULFUL");
    EXPECT_EQ(late.calls, "LL");
}

}  // namespace
