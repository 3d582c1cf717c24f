/*
 * Plays the step sequencer frame by frame and checks when conditions are tested, what a finished
 * step offers and what a restart brings back. A test builds conditions, points and steps, which
 * the fixture owns, and then calls Play, whose scene restores the snapshot and gives the steps to
 * a new sequencer. From there it changes named variables, advances frames and reads the handler's
 * records. The "level" variable is the index of the step to run next, so it counts finished steps.
 * The last two tests await conditions directly, without a sequencer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointObject.h"
#include "progression/Bool.h"
#include "progression/Equal.h"
#include "progression/Less.h"
#include "progression/LessOrEqual.h"
#include "progression/More.h"
#include "progression/MoreOrEqual.h"
#include "progression/StepManager.h"
#include "progression/UnlockStep.h"
#include "progression/WaitSeconds.h"
#include "support/TestWorld.h"

namespace {

using namespace GameFlow::StepSystem;
using namespace GameFlow::StepSystem::Conditions;
using DataManagement::Handlers::UnlockPointDataHandler;
using platform::ValueRef;

// An Equal that counts how often it is tested.
class CountedEqual final : public CompareUnlockCondition {
public:
    // Mutable because Compare is const and still has to count its calls.
    mutable int tests = 0;

protected:
    bool Compare(int value, int compareValue) const override {
        ++tests;
        return value == compareValue;
    }
};

// Holds both arguments by reference, so they must outlive the routine. If the condition holds at
// once, nothing suspends and done is already true when StartRoutine returns.
platform::Routine Await(UnlockCondition& condition, bool& done) {
    co_await condition.WaitUntilConditionSatisfied();
    done = true;
}

// The real snapshot store with its handlers, but no island: unlock points are kept as records
// and build no pad, so the tests drive the variables the conditions read. The "Steps" scene is a
// game scene reduced to what the sequencer needs: the start-up restores the snapshot, then the
// sequencer starts on the first frame.
class StepWorld : public testing_support::TestWorld {
protected:
    DataManagement::DataManager* dataManager = nullptr;
    UnlockPointDataHandler* handler = nullptr;
    // Steps point at conditions and points, and the sequencer points at steps, all without owning
    // them. Holding them through unique_ptr keeps their addresses fixed while these vectors grow.
    std::vector<std::unique_ptr<UnlockStep>> steps;
    std::vector<std::unique_ptr<UnlockCondition>> conditions;
    std::vector<std::unique_ptr<UnlockPointObject>> points;

    void SetUp() override {
        content::ContentError error;
        dataManager = content::BuildDataHandlers(engine, error);
        ASSERT_NE(dataManager, nullptr) << error.Describe();
        handler = engine.assets().Find<UnlockPointDataHandler>("UnlockPointDataHandler");
        ASSERT_NE(handler, nullptr);
        // The builder reads the steps at each load, so those added after SetUp are included, and a
        // restart gives the same steps to a new sequencer. A step added after Play is not seen
        // until the next load.
        engine.RegisterScene("Steps", [this](platform::Engine& e) {
            // Must come before the sequencer exists, so that it starts from the restored level and
            // not from the one left in memory.
            dataManager->Init();
            auto& manager = e.CreateObject("StepManager").AddComponent<StepManager>();
            for (const auto& step : steps)
                manager.stepList.push_back(step.get());
            manager.playerLevel = &Int("level");
        });
    }

    // The same name gives the same variable, so a test can change what a condition built earlier
    // reads.
    platform::Variable<int>& Int(const char* name) { return engine.assets().Var<int>(name, 0); }

    // Either side can be a constant or a variable, as in Compare<Equal>(Int("conditionA"), 1).
    template <class C>
    C& Compare(ValueRef<int> baseValue, ValueRef<int> compereValue) {
        auto condition = std::make_unique<C>();
        condition->baseValue = baseValue;
        condition->compereValue = compereValue;
        // Taken before the move, which leaves the local pointer null; the object itself stays
        // where it is, so the reference remains valid.
        C& made = *condition;
        conditions.push_back(std::move(condition));
        return made;
    }
    UnlockCondition& Wait(float seconds) {
        auto condition = std::make_unique<WaitSeconds>();
        condition->waitSecond = seconds;
        conditions.push_back(std::move(condition));
        return *conditions.back();
    }
    // Slot and name differ from point to point, as in slot 3 with "point_3", while price and key
    // are the same for all since no test here depends on them.
    UnlockPointObject* Point(int slotID) {
        auto point = std::make_unique<UnlockPointObject>();
        point->data->slotID = slotID;
        point->data->unlockGoldAmount = 10;
        point->data->unlockItemKey.variable = &engine.assets().Var<std::string>("Store", "Store");
        point->data->name = "point_" + std::to_string(slotID);
        points.push_back(std::move(point));
        return points.back().get();
    }
    // Conditions are awaited in the order given. The step gets plain pointers, so they should come
    // from the fixture's own helpers or from objects that outlive the scene.
    void Step(std::vector<UnlockCondition*> waits, UnlockPointObject* point, bool clientLevelUp = false) {
        auto step = std::make_unique<UnlockStep>();
        step->conditions = std::move(waits);
        step->unlockObject = point;
        step->unlockPointDataHandler = handler;
        step->shouldClientLevelUp = clientLevelUp;
        step->clientLevel = &Int("clientLevel");
        steps.push_back(std::move(step));
    }

    // Loading builds the scene but runs no step, so a test can still set variables before the
    // first frame.
    void Play() { ASSERT_TRUE(engine.LoadScene("Steps")); }
    // The scene ends (the bootstrap saves) and starts again from the save.
    void Restart() {
        // Saving has to come first, because the reloaded scene restores whatever was saved last.
        dataManager->Save();
        Play();
    }
    // Slots are listed in the order their records stand in the handler, so the tests check the
    // order of offers too.
    std::vector<int> OfferedSlots() const {
        std::vector<int> slots;
        for (const auto& record : handler->container.list)
            slots.push_back(record->slotID);
        return slots;
    }
};

// A step looks at one condition at a time and goes on to the next within the frame in which the
// current one holds.
TEST_F(StepWorld, ConditionsAreTestedInOrderOnceAFrameAndNotAgainOnceTheyHeld) {
    CountedEqual& first = Compare<CountedEqual>(Int("conditionA"), 1);
    CountedEqual& second = Compare<CountedEqual>(Int("conditionB"), 1);
    Step({&first, &second}, Point(3));
    Play();
    Int("conditionB").SetValue(1);  // holds, but is not looked at before the first has held
    RunFrames(1);
    EXPECT_EQ(first.tests, 1);  // at once, on the sequencer's first frame
    RunFrames(4);
    EXPECT_EQ(first.tests, 5);
    EXPECT_EQ(second.tests, 0);

    Int("conditionB").SetValue(0);
    Int("conditionA").SetValue(1);
    RunFrames(1);
    EXPECT_EQ(first.tests, 6);
    EXPECT_EQ(second.tests, 1);     // at once, in the frame the first held
    Int("conditionA").SetValue(0);  // has held: no longer asked
    RunFrames(3);
    EXPECT_TRUE(OfferedSlots().empty());
    Int("conditionB").SetValue(1);
    RunFrames(1);
    EXPECT_EQ(first.tests, 6);
    // One test in the frame the first condition held, three while conditionB was 0, and one when
    // it became 1.
    EXPECT_EQ(second.tests, 5);
    EXPECT_EQ(OfferedSlots(), std::vector<int>{3});
    EXPECT_EQ(Int("level").value(), 1);
}

// The first three steps finish in a single frame; the fourth stops the run until conditionA is 1.
TEST_F(StepWorld, StepsWithoutConditionsRunInTheFrameTheyStart) {
    Step({}, Point(0));
    Step({}, Point(1));
    Step({}, Point(2));
    Step({&Compare<Equal>(Int("conditionA"), 1)}, Point(3));
    std::vector<int> heard;
    auto subscription = Int("level").Changed.Subscribe([&](int level) { heard.push_back(level); });
    Play();
    RunFrames(1);
    EXPECT_EQ(OfferedSlots(), (std::vector<int>{0, 1, 2}));
    // The level rises by one per step and is announced each time, rather than jumping to 3 at the
    // end.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));

    Int("conditionA").SetValue(1);
    RunFrames(1);
    EXPECT_EQ(OfferedSlots(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Int("level").value(), 4);
    RunFrames(10);  // the progression is complete
    EXPECT_EQ(OfferedSlots().size(), 4u);
    EXPECT_EQ(Int("level").value(), 4);
}

// The step is given a point on purpose, to show that the level-up flag decides and the point is
// not offered.
TEST_F(StepWorld, AClientLevelUpOffersNoPointAndIsSavedWithTheLevel) {
    Step({}, Point(0), /*clientLevelUp=*/true);
    Step({&Compare<Equal>(Int("conditionA"), 1)}, Point(1));
    Play();
    RunFrames(1);
    EXPECT_TRUE(OfferedSlots().empty());
    EXPECT_EQ(Int("clientLevel").value(), 1);
    EXPECT_EQ(Int("level").value(), 1);

    // The raised client level and the raised step come back together: no second level-up.
    Restart();
    // The next step waits on conditionA, which stays 0, so any change in these frames would be the
    // first step running again.
    RunFrames(5);
    EXPECT_EQ(Int("clientLevel").value(), 1);
    EXPECT_EQ(Int("level").value(), 1);
}

TEST_F(StepWorld, AStepWaitsForEveryOpenPointToBePaidThenForItsSeconds) {
    Step({&Compare<Equal>(Int("unlockPointCount"), 0), &Wait(2.0f)}, Point(4));
    Play();
    // Set between loading and the first frame; at 0 the first condition would hold at once and the
    // wait would begin too early.
    Int("unlockPointCount").SetValue(1);
    RunFrames(30);
    Int("unlockPointCount").SetValue(0);
    RunFrames(1);  // the wait begins in this frame
    // After 119 frames 119/60 s, about 1.98 s, have passed, just short of the 2 s; the 120th frame
    // completes them.
    RunFrames(119);
    EXPECT_TRUE(OfferedSlots().empty());
    RunFrames(1);  // 120 frames of 1/60 s
    EXPECT_EQ(OfferedSlots(), std::vector<int>{4});
}

TEST_F(StepWorld, NoStepRunsAtOrPastTheEndOfTheList) {
    struct Case {
        int stepCount;
        int level;
    };
    // Covers an empty list, a level equal to the number of steps, and a level beyond it as a save
    // from a longer list could hold.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{2, 5}}) {
        SCOPED_TRACE("steps " + std::to_string(c.stepCount) + ", level " + std::to_string(c.level));
        // The previous scene's sequencer still points at these steps, so no frame may run between
        // clearing them and Play.
        steps.clear();
        for (int i = 0; i < c.stepCount; ++i)
            Step({}, Point(i));
        Play();
        Int("level").SetValue(c.level);  // the start-up is done; the sequencer starts next frame
        RunFrames(3);
        EXPECT_TRUE(OfferedSlots().empty());
        EXPECT_EQ(Int("level").value(), c.level);
    }
}

// Progress inside a step is not saved, just the finished steps, so a wait starts over after a
// restart.
TEST_F(StepWorld, ARestartRunsTheInterruptedStepFromItsFirstCondition) {
    Step({}, Point(0));
    Step({}, Point(1));
    Step({}, Point(2));
    Step({&Compare<Equal>(Int("conditionA"), 1)}, Point(3));
    Step({&Compare<Equal>(Int("conditionB"), 1), &Wait(2.0f)}, Point(4));
    Play();
    Int("conditionA").SetValue(1);
    Int("conditionB").SetValue(1);
    // In this frame steps 0 to 3 finish, conditionB holds and the wait of step 4 begins.
    RunFrames(1);
    ASSERT_EQ(Int("level").value(), 4);
    RunSeconds(1.5);

    Restart();
    EXPECT_EQ(Int("level").value(), 4);
    // Step 3's point is still open: it comes back from the save, once.
    EXPECT_EQ(OfferedSlots(), (std::vector<int>{0, 1, 2, 3}));
    // Had the wait continued, 0.5 s would have been left. Starting over it needs the full 2 s, so
    // 1.9 s is too short and 2.1 s is enough.
    RunSeconds(1.9);  // the interrupted wait would have ended long ago
    EXPECT_EQ(OfferedSlots().size(), 4u);
    RunSeconds(0.2);
    EXPECT_EQ(OfferedSlots(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Int("level").value(), 5);
}

TEST_F(StepWorld, ComparisonsAreSignedWithTheBaseValueOnTheLeft) {
    using Make = std::function<CompareUnlockCondition&(int, int)>;
    struct Case {
        const char* name;
        Make make;
        int baseValue;
        int compereValue;
        bool holds;
    };
    // The return type is spelled out because a lambda would otherwise return a copy by value, and
    // the reference handed on would then point at a temporary.
    const Make equal = [&](int a, int b) -> CompareUnlockCondition& { return Compare<Equal>(a, b); };
    const Make less = [&](int a, int b) -> CompareUnlockCondition& { return Compare<Less>(a, b); };
    const Make lessOrEqual = [&](int a, int b) -> CompareUnlockCondition& {
        return Compare<LessOrEqual>(a, b);
    };
    const Make more = [&](int a, int b) -> CompareUnlockCondition& { return Compare<More>(a, b); };
    const Make moreOrEqual = [&](int a, int b) -> CompareUnlockCondition& {
        return Compare<MoreOrEqual>(a, b);
    };
    // Unequal pairs show which side is which: Less(3, 5) holds and Less(5, 3) does not. More(0,
    // -1) shows the sign, since an unsigned comparison would turn -1 into 4294967295 and fail.
    const Case cases[] = {
        {"Less(5, 3)", less, 5, 3, false},
        {"Less(3, 5)", less, 3, 5, true},
        {"Less(-2, -1)", less, -2, -1, true},
        {"LessOrEqual(3, 3)", lessOrEqual, 3, 3, true},
        {"LessOrEqual(4, 3)", lessOrEqual, 4, 3, false},
        {"Equal(3, 3)", equal, 3, 3, true},
        {"Equal(-3, 3)", equal, -3, 3, false},
        {"More(3, 3)", more, 3, 3, false},
        {"More(0, -1)", more, 0, -1, true},
        {"MoreOrEqual(3, 3)", moreOrEqual, 3, 3, true},
        {"MoreOrEqual(2, 3)", moreOrEqual, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine of an unmet condition outlives this variable. It never writes to it, since
        // both values are constants and the condition cannot come to hold later.
        bool done = false;
        engine.StartRoutine(Await(c.make(c.baseValue, c.compereValue), done));
        EXPECT_EQ(done, c.holds);  // a holding condition ends without waiting a frame
        RunFrames(3);
        EXPECT_EQ(done, c.holds);
    }
}

// Both operands are changed in turn, so a condition that stored either value when it started would
// fail here.
TEST_F(StepWorld, ConditionsReadTheirVariablesAfreshAtEveryCheck) {
    Int("goldAmount").SetValue(-1);
    Int("storeCount").SetValue(3);
    bool compareDone = false;
    engine.StartRoutine(Await(Compare<MoreOrEqual>(Int("goldAmount"), Int("storeCount")), compareDone));
    platform::Variable<bool>& battleMode = engine.assets().Var<bool>("battleMode", false);
    battleMode.SetValue(true);
    Bool flag;
    flag.condition = &battleMode;
    // Waits for the flag to be off, so it is held back while battleMode is true.
    flag.compareTo = Condition::False;
    bool flagDone = false;
    engine.StartRoutine(Await(flag, flagDone));
    Bool unbound;  // a flag without a variable reads as false
    unbound.compareTo = Condition::True;
    bool unboundDone = false;
    engine.StartRoutine(Await(unbound, unboundDone));

    // Now 2 is compared with 3, which still fails; lowering storeCount to 2 below is what makes it
    // hold.
    Int("goldAmount").SetValue(2);
    RunFrames(2);
    EXPECT_FALSE(compareDone);
    EXPECT_FALSE(flagDone);
    Int("storeCount").SetValue(2);
    battleMode.SetValue(false);
    RunFrames(1);
    EXPECT_TRUE(compareDone);
    EXPECT_TRUE(flagDone);
    EXPECT_FALSE(unboundDone);
}

}  // namespace
