/*
 * Checks on which frame coroutine routines resume, in which order, and what stops or refuses them.
 * A routine runs up to its first suspension inside StartRoutine and continues in the routine phase
 * of later frames; the routines write labels into a log that stamps them with the frame number,
 * and the tests compare the whole log after a number of 1/60 s frames. Routines hold the log by
 * reference, so it has to outlive the frames in which they run. The last test does the same for
 * delayed calls, which follow the game or the real clock.
 */
#include <functional>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

using platform::Clock;
using platform::NextFrame;
using platform::Routine;
using platform::RoutineHandle;
using platform::WaitRealSeconds;
using platform::WaitSeconds;
using platform::WaitUntil;

// Writes "<label>@<frame>" lines so a test can compare the whole story at once.
struct Log {
    const platform::Engine* engine = nullptr;
    std::vector<std::string> lines;
    // The stamp is the frame count at the moment of the call, so anything logged before the first
    // RunFrames reads "@0". The engine pointer must be set by then.
    void Add(const std::string& label) {
        lines.push_back(label + "@" + std::to_string(engine->time().frameCount));
    }
};

// A component without hooks of its own, so that anything in the log comes from the routines it
// owns.
class Runner : public platform::Component {
public:
    Log* log = nullptr;
};

class RoutineTest : public testing_support::TestWorld {
protected:
    Log log;
    Runner* runner = nullptr;

    void SetUp() override {
        // Must come before any routine starts, since the first segment already logs inside
        // StartRoutine.
        log.engine = &engine;
        runner = &engine.CreateObject("Runner").AddComponent<Runner>();
        runner->log = &log;
    }
};

// --- Timing of each awaitable -----------------------------------------------------------------

struct TimingCase {
    const char* name;
    // A function rather than a finished Routine: the table is built before the fixture's log
    // exists, and each test run needs a new coroutine bound to its own log.
    std::function<Routine(Log&)> routine;
    std::vector<std::string> expected;  // after 15 frames of 1/60 s
};

Routine WaitThenLog(Log& log, double seconds) {
    log.Add("begin");
    co_await WaitSeconds(seconds);
    log.Add("end");
}

Routine NextFrameTwice(Log& log) {
    log.Add("begin");
    co_await NextFrame();
    log.Add("one");
    co_await NextFrame();
    log.Add("two");
}

Routine WaitUntilTrue(Log& log) {
    log.Add("begin");
    // The condition already holds when it is first tested, so the routine goes straight on and
    // both lines carry the same frame.
    co_await WaitUntil([] { return true; });
    log.Add("end");
}

Routine WaitUntilFrame(Log& log, std::uint64_t frame) {
    log.Add("begin");
    // The frame number is captured by copy and the log by reference. With 4 the test fails in
    // frames 1 to 3 and passes in frame 4.
    co_await WaitUntil([&log, frame] { return log.engine->time().frameCount >= frame; });
    log.Add("end");
}

Routine Inner(Log& log) {
    log.Add("inner");
    co_await WaitSeconds(0.05);  // three frames
    log.Add("inner done");
}

Routine Outer(Log& log) {
    log.Add("outer");
    // Awaiting another routine starts it at once and resumes the caller in the very frame it
    // finishes. Two inner waits of three frames therefore end at frame 6, with no frame lost
    // between them.
    co_await Inner(log);
    log.Add("outer resumes");
    co_await Inner(log);
    log.Add("outer done");
}

Routine NestedWithoutSuspending(Log& log) {
    // The log is a parameter and not a capture, because a coroutine keeps its parameters in its
    // own frame while captures stay in the lambda object.
    auto instant = [](Log& l) -> Routine {
        l.Add("instant");
        // Nothing is awaited here, so this statement is what makes the lambda a coroutine.
        co_return;
    };
    co_await instant(log);
    log.Add("after");
}

// The wait of 100 s cannot end within the 15 frames, which leaves only its first segment in the
// log. Zero and negative waits still cost one frame. 0.2 s is twelve steps of 1/60 s and must end
// on frame 12, not 13, however the sum of the steps rounds.
const TimingCase kTimingCases[] = {
    {"FirstSegmentRunsInsideStart", [](Log& l) { return WaitThenLog(l, 100); }, {"begin@0"}},
    {"WaitZeroResumesNextFrame", [](Log& l) { return WaitThenLog(l, 0); }, {"begin@0", "end@1"}},
    {"NegativeWaitResumesNextFrame", [](Log& l) { return WaitThenLog(l, -1); }, {"begin@0", "end@1"}},
    {"TwelveFramesEndPointTwoSeconds", [](Log& l) { return WaitThenLog(l, 0.2); }, {"begin@0", "end@12"}},
    {"OneFrameWait", [](Log& l) { return WaitThenLog(l, 1.0 / 60.0); }, {"begin@0", "end@1"}},
    {"NextFrame", NextFrameTwice, {"begin@0", "one@1", "two@2"}},
    {"WaitUntilTrueDoesNotSuspend", WaitUntilTrue, {"begin@0", "end@0"}},
    {"WaitUntilTestsOncePerFrame", [](Log& l) { return WaitUntilFrame(l, 4); }, {"begin@0", "end@4"}},
    {"NestedCallerResumesTheFrameItFinishes",
     Outer,
     {"outer@0", "inner@0", "inner done@3", "outer resumes@3", "inner@3", "inner done@6", "outer done@6"}},
    {"NestedWithoutSuspendingRunsThrough", NestedWithoutSuspending, {"instant@0", "after@0"}},
};

class RoutineTiming : public RoutineTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(RoutineTiming, ResumesOnTheExpectedFrames) {
    const RoutineHandle handle = runner->StartRoutine(GetParam().routine(log));
    // Runs past the latest expected line, end@12, so that a line logged too often would show up as
    // well.
    RunFrames(15);
    EXPECT_EQ(log.lines, GetParam().expected);
    (void)handle;
}

// The case names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Awaitables, RoutineTiming, testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Control: stopping, owners, order, clocks -------------------------------------------------

Routine Ticker(Log& log, std::string label, int times) {
    // The label is taken by value, so the coroutine keeps its own copy across suspensions. It
    // waits before it logs, so a ticker started before frame 1 writes its first line in frame 1.
    for (int i = 0; i < times; ++i) {
        co_await NextFrame();
        log.Add(label);
    }
}

TEST_F(RoutineTest, ResumeOrderIsStartOrder) {
    runner->StartRoutine(Ticker(log, "a", 2));
    auto& other = engine.CreateObject("Other").AddComponent<Runner>();
    // Started between two routines of the first runner. The expected "b" between "a" and "c" shows
    // that the order runs across all owners and is not grouped by component.
    other.StartRoutine(Ticker(log, "b", 2));
    runner->StartRoutine(Ticker(log, "c", 2));
    RunFrames(2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a@1", "b@1", "c@1", "a@2", "b@2", "c@2"}));
}

TEST_F(RoutineTest, StoppingFromInsideEndsAtTheNextSuspension) {
    // Passed by reference and filled in only when StartRoutine returns. The routine must therefore
    // suspend once before it reads the handle; in its first segment the handle would still be
    // empty.
    RoutineHandle self;
    auto stopper = [](Log& l, Runner& r, RoutineHandle& me) -> Routine {
        co_await NextFrame();
        l.Add("stopping");
        // The call returns normally and the routine runs on to its next co_await, where it ends.
        // Code between the two would still execute.
        r.StopRoutine(me);
        co_await NextFrame();
        l.Add("never");
    };
    self = runner->StartRoutine(stopper(log, *runner, self));
    EXPECT_TRUE(self.IsRunning());
    RunFrames(4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"stopping@1"}));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, StoppingAnotherRoutineDuringTheRoutinePhase) {
    RoutineHandle victim;
    auto killer = [](Runner& r, RoutineHandle& target) -> Routine {
        co_await NextFrame();
        r.StopRoutine(target);
    };
    // Started first, so it also resumes first. In frame 1 both routines are due, and the victim is
    // stopped before its turn comes, which is why it never logs. Its handle is passed by reference
    // because it is assigned one line later.
    runner->StartRoutine(killer(*runner, victim));
    victim = runner->StartRoutine(Ticker(log, "victim", 5));
    RunFrames(3);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
    // A null function marks the contrasting case, where the component is disabled instead and its
    // routine has to survive.
    const struct {
        const char* name;
        std::function<void(platform::Engine&, platform::GameObject&)> end;
    } cases[] = {
        {"deactivate", [](platform::Engine&, platform::GameObject& o) { o.SetActive(false); }},
        {"deactivate parent",
         [](platform::Engine& e, platform::GameObject& o) {
             // The owner itself stays switched on here; it becomes inactive through its parent,
             // and that has to stop the routine too.
             auto& parent = e.CreateObject("Parent");
             o.transform().SetParent(&parent.transform());
             parent.SetActive(false);
         }},
        {"destroy", [](platform::Engine& e, platform::GameObject& o) { e.Destroy(&o); }},
        {"disable is not enough", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A log for this pass alone, so ticks can be counted per case. The case whose routine
        // keeps running belongs at the end of the table, since that routine still refers to this
        // log and a further pass would run more frames.
        Log local{&engine, {}};
        auto& owner = engine.CreateObject("Owner").AddComponent<Runner>();
        const RoutineHandle handle = owner.StartRoutine(Ticker(local, "tick", 100));
        RunFrames(1);
        if (c.end) {
            c.end(engine, owner.gameObject());
        } else {
            owner.SetEnabled(false);
        }
        // One tick was logged before the change. Two more frames leave the count at 1 if the
        // routine stopped and bring it to 3 if it did not.
        RunFrames(2);
        if (c.end) {
            EXPECT_FALSE(handle.IsRunning());
            EXPECT_EQ(local.lines.size(), 1u);
        } else {
            // Like designers expect: a disabled component's routines keep running.
            EXPECT_TRUE(handle.IsRunning());
            EXPECT_EQ(local.lines.size(), 3u);
        }
    }
}

TEST_F(RoutineTest, AWaitOfZeroStartedInUpdateResumesInTheNextFrame) {
    struct Starter : platform::Component {
        Log* log = nullptr;
        bool started = false;
        void Update() override {
            if (started) return;
            started = true;
            StartRoutine(WaitThenLog(*log, 0));
        }
    };
    // The log pointer is set after AddComponent, which is early enough because Update first needs
    // it in the first frame. The expected end@2 shows that a zero wait is not resumed again within
    // the frame that started it.
    engine.CreateObject("Starter").AddComponent<Starter>().log = &log;
    RunFrames(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin@1", "end@2"}));
}

// Tries to start a routine from one of its hooks; the routine names its owner every frame, so a
// routine that outlives its owner reads freed memory.
class HookStarter : public platform::Component {
public:
    enum class When { Now, OnDisable, OnDestroy };
    // Keeps references to the log and the handle, so both have to outlive the component.
    HookStarter(When when, Log& log, RoutineHandle& handle) : when_(when), log_(log), handle_(handle) {}
    void OnDisable() override {
        if (when_ == When::OnDisable) Try();
    }
    void OnDestroy() override {
        if (when_ == When::OnDestroy) Try();
    }
    // Stores whatever StartRoutine returns. After a refusal that is a handle whose IsRunning is
    // false, which the test checks.
    void Try() { handle_ = StartRoutine(NameOwner()); }

private:
    // Logs before its first wait, so an accepted start would write the owner's name at once. An
    // empty log thus proves that not even the first segment ran.
    Routine NameOwner() {
        while (true) {
            log_.Add(gameObject().name());
            co_await NextFrame();
        }
    }
    When when_;
    Log& log_;
    RoutineHandle& handle_;
};

TEST_F(RoutineTest, AnOwnerThatIsInactiveOrBeingDestroyedRefusesNewRoutines) {
    using When = HookStarter::When;
    const struct {
        const char* name;
        When when;
        std::function<void(platform::Engine&, platform::GameObject&)> act;
    } cases[] = {
        {"inactive owner", When::Now, [](platform::Engine&, platform::GameObject& o) { o.SetActive(false); }},
        {"inactive parent", When::Now,
         [](platform::Engine& e, platform::GameObject& o) {
             // The parent is already inactive when the owner is moved under it, so the owner
             // becomes inactive by the move and not by a SetActive call.
             auto& parent = e.CreateObject("Parent");
             parent.SetActive(false);
             o.transform().SetParent(&parent.transform());
         }},
        {"deactivation", When::OnDisable,
         [](platform::Engine&, platform::GameObject& o) { o.SetActive(false); }},
        {"object destroyed", When::OnDestroy,
         [](platform::Engine& e, platform::GameObject& o) { e.Destroy(&o); }},
        {"component destroyed", When::OnDestroy,
         [](platform::Engine& e, platform::GameObject& o) { e.Destroy(o.GetComponent<HookStarter>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log local{&engine, {}};
        RoutineHandle handle;
        auto& owner = engine.CreateObject("Owner");
        auto& starter = owner.AddComponent<HookStarter>(c.when, local, handle);
        // Lets the owner live through a normal frame first, so that a refusal comes from what
        // happens next and not from a half-started object.
        RunFrames(1);
        c.act(engine, owner);
        // Only the cases marked Now touch the component here. In the destroying cases the
        // reference must not be used after act, and the attempt has come from the hook.
        if (c.when == When::Now) starter.Try();
        RunFrames(2);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(local.lines.empty());
        // Also catches a routine that was refused through its handle but is still being run by the
        // engine.
        EXPECT_EQ(engine.routines().runningCount(), 0u);
    }
}

TEST_F(RoutineTest, StopAllRoutinesStopsNestedChains) {
    runner->StartRoutine(Outer(log));
    RunFrames(1);
    runner->StopAllRoutines();
    // Far more than the three frames the inner wait needs, so neither the inner routine nor the
    // outer one waiting on it may resume.
    RunFrames(10);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"outer@0", "inner@0"}));
}

TEST_F(RoutineTest, RoutineStartedDuringTheRoutinePhaseWaitsForTheNextFrame) {
    auto starter = [](Log& l, Runner& r) -> Routine {
        co_await NextFrame();
        r.StartRoutine(WaitUntilTrue(l));  // first segment runs now
        // Its wait begins in the middle of frame 1's routine phase. The phase must not pick it up
        // in the same pass, so it logs in frame 2.
        r.StartRoutine(Ticker(l, "started", 1));
    };
    runner->StartRoutine(starter(log, *runner));
    RunFrames(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin@1", "end@1", "started@2"}));
}

TEST_F(RoutineTest, GameAndRealClocks) {
    engine.SetTimeScale(0.5);
    auto both = [](Log& l) -> Routine {
        co_await WaitRealSeconds(0.1);  // 6 frames of real time
        l.Add("real");
        co_await WaitSeconds(0.1);  // 12 frames at half speed
        l.Add("game");
    };
    runner->StartRoutine(both(log));
    // The game wait begins where the real one ended: 6 frames, plus 0.1 s at half speed, which is
    // 12 more, gives frame 18.
    RunFrames(20);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"real@6", "game@18"}));
}

// --- Delayed calls ----------------------------------------------------------------------------

TEST_F(RoutineTest, DelayedCallsRunOnceOnTheirClockAndCanBeCancelledOrTied) {
    engine.SetTimeScale(0.0);  // game time stands still
    auto& tied = engine.CreateObject("Tied");
    // The handles of the other calls are dropped and "real" and "zero" still run, so letting go of
    // a handle does not cancel the call.
    engine.After(
        0.1, [&] { log.Add("real"); }, Clock::Real);
    engine.After(
        0.1, [&] { log.Add("game"); }, Clock::Game);
    platform::DelayedCall cancelled = engine.After(
        0.05, [&] { log.Add("cancelled"); }, Clock::Real);
    engine.After(
        0.05, [&] { log.Add("tied"); }, Clock::Real, &tied);
    engine.After(
        0, [&] { log.Add("zero"); }, Clock::Real);
    cancelled.Cancel();
    engine.Destroy(&tied);
    // Ten frames are 0.167 s of real time, past every delay above. "game" stays out because its
    // clock does not move, "tied" because its object was destroyed, and "zero" runs in frame 1
    // rather than inside After.
    RunFrames(10);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"zero@1", "real@6"}));
    EXPECT_FALSE(cancelled.IsPending());
}

}  // namespace
