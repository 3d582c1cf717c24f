/*
 * Checks tweens, sequences, eases and designer curves by stepping an engine frame by frame and
 * comparing values, callback order and frame numbers. A tween test starts an animation through
 * tweens(), lets RunFrames move time on, then reads the object or compares the lines its callbacks
 * left in the log. The expected frames rest on a step of 1/60 s: 0.1 s is six frames, so such a
 * tween made before frame 1 ends on frame 6. Tables run one test body over kinds of tween, eases
 * and loop settings. The tests of ApplyEase and Curve call them directly, without an engine.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Curve.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"
#include "support/TestWorld.h"

namespace {

using platform::Clock;
using platform::Curve;
using platform::Ease;
using platform::Keyframe;
using platform::LoopType;
using platform::Sequence;
using platform::TweenHandle;

// "<label>@<frame>" lines, so a test compares the whole story at once.
struct Log {
    // Must be set before the first Add, which reads the frame number through it; the fixture does
    // so when it builds its log.
    const platform::Engine* engine = nullptr;
    std::vector<std::string> lines;
    void Add(const std::string& label) {
        // The frame is read when the callback runs, not when Adder made it, so the stamp tells on
        // which frame the tween called back.
        lines.push_back(label + "@" + std::to_string(engine->time().frameCount));
    }
    // The returned function owns a copy of the label but only points at this Log, so a temporary
    // string is fine as the argument while the Log has to stay in place for as long as a tween can
    // call back.
    std::function<void()> Adder(const std::string& label) {
        return [this, label] { Add(label); };
    }
};

// Runs a function once, in the Update of some frame: a tween made by game code mid-frame.
class OnUpdate : public platform::Component {
public:
    std::function<void()> run;
    void Update() override {
        // The exchange empties run before the call, so later frames find nothing to do. The
        // function itself lives in a temporary until it returns, which lets its body set run again
        // without destroying the code being executed.
        if (run) std::exchange(run, nullptr)();
    }
};

// Gives each test a fresh world with one object to animate. The log and the item are built from
// the inherited engine, and item refers into object, so the members have to stay in this order.
class TweenTest : public testing_support::TestWorld {
protected:
    Log log{&engine, {}};
    platform::GameObject& object = engine.CreateObject("Item");
    platform::Transform& item = object.transform();

    platform::Tweens& tweens() { return engine.tweens(); }
    std::uint64_t frame() const { return engine.time().frameCount; }
};

// --- Duration and end values --------------------------------------------------------------------

// Each kind animates one value of the item from its start to `end`; `read` reports it as a vec4.
struct KindCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<TweenHandle(platform::Tweens&, platform::Transform&, double seconds)> start;
    // Ignores the transform for the kinds that write to a global sink instead of the item.
    std::function<glm::vec4(const platform::Transform&)> read;
    // Compared with ==, not within a tolerance: a tween has to land on the end value itself, not
    // on a sum of small steps close to it.
    glm::vec4 end;
};

// Fills the fourth place with 0, so the rows that read a vec3 must also have 0 there in their end
// value.
glm::vec4 Vec(const glm::vec3& v) {
    return {v, 0.0f};
}

float valueSink = 0.0f;  // the generic To writes here
glm::vec4 colorSink{0.0f};

// The end of a row must differ from its start in at least one component, or the checks for a value
// still on its way would fail. One component may stay put: Scale leaves z at 1 while x and y move.
const KindCase kKindCases[] = {
    {"Move",
     [](auto& t, auto& tr, double s) {
         return t.Move(tr, {1, 2, 3}, s);
     },
     [](const auto& tr) { return Vec(tr.position()); },
     {1, 2, 3, 0}},
    {"LocalMove",
     [](auto& t, auto& tr, double s) {
         return t.LocalMove(tr, {-4, 0, 8}, s);
     },
     [](const auto& tr) { return Vec(tr.localPosition()); },
     {-4, 0, 8, 0}},
    {"LocalHeight",
     [](auto& t, auto& tr, double s) { return t.LocalMoveY(tr, 1.5f, s); },
     [](const auto& tr) { return Vec(tr.localPosition()); },
     {0, 1.5f, 0, 0}},
    {"UniformScale",
     [](auto& t, auto& tr, double s) { return t.Scale(tr, 1.2f, s); },
     [](const auto& tr) { return Vec(tr.localScale()); },
     {1.2f, 1.2f, 1.2f, 0}},
    {"Scale",
     [](auto& t, auto& tr, double s) { return t.Scale(tr, glm::vec3(0.3f, 2, 1), s); },
     [](const auto& tr) { return Vec(tr.localScale()); },
     {0.3f, 2, 1, 0}},
    {"Float",
     [](auto& t, auto&, double s) {
         // The sink outlives a single test, and an earlier one run in the same process leaves it
         // at 0.7, the end value. Setting it here gives each run the same start, 0.25.
         valueSink = 0.25f;
         // The tween manager is an auto parameter, so its type depends on the call and the word
         // template is needed for the compiler to read To<float> as a template and not as a
         // comparison.
         return t.template To<float>([] { return valueSink; }, [](const float& v) { valueSink = v; }, 0.7f,
                                     s);
     },
     [](const auto&) { return glm::vec4(valueSink, 0, 0, 0); },
     {0.7f, 0, 0, 0}},
    {"Colour",
     [](auto& t, auto&, double s) {
         // Starts opaque white, so only the alpha has a way to go, from 1 to 0.
         colorSink = glm::vec4(1.0f);
         return t.template To<glm::vec4>([] { return colorSink; }, [](const glm::vec4& v) { colorSink = v; },
                                         glm::vec4(1, 1, 1, 0), s);
     },
     [](const auto&) { return colorSink; },
     {1, 1, 1, 0}},
};

// Takes the parameter through WithParamInterface because the fixture is already a test class;
// TestWithParam would bring in testing::Test a second time.
class TweenKinds : public TweenTest, public testing::WithParamInterface<KindCase> {};

// Walks up to the end frame and stops one frame short, then on it, then well past it. This catches
// a tween that lands a frame early or late, one that completes before its last value is set, and
// one that completes twice.
TEST_P(TweenKinds, ReachExactlyTheEndValueOnTheEndFrameAndCompleteOnce) {
    const KindCase& kind = GetParam();
    int completions = 0;
    // No row ends at -1, so a callback that never ran cannot pass for one that saw the end value.
    glm::vec4 atCompletion{-1.0f};
    // Made mid-frame, in frame 3's Update: 0.2 s (twelve frames) later is frame 15.
    auto& starter = object.AddComponent<OnUpdate>();
    // Declared out here because the handle is assigned inside the starter's callback, during the
    // next RunFrames, and is read after it.
    TweenHandle handle;
    RunFrames(2);
    starter.run = [&] {
        handle = kind.start(tweens(), item, 0.2).OnComplete([&] {
            ++completions;
            atCompletion = kind.read(item);
        });
    };
    RunFrames(1);
    // Frame 3 only makes the tween; its time starts to count on frame 4. The eleven frames below
    // reach frame 14 and one more reaches frame 15.
    const glm::vec4 start = kind.read(item);
    RunFrames(11);
    // After eleven of twelve frames the default OutQuad has covered 1 - (1/12)^2, about 0.993 of
    // the way: close, but not yet equal to the end.
    EXPECT_NE(kind.read(item), kind.end) << "frame " << frame();
    EXPECT_NE(kind.read(item), start);
    EXPECT_TRUE(handle.IsActive());
    RunFrames(1);
    EXPECT_EQ(kind.read(item), kind.end);
    EXPECT_EQ(atCompletion, kind.end);
    EXPECT_EQ(completions, 1);
    // A handle turns false once its tween has ended, so code that keeps it can ask without knowing
    // when that was.
    EXPECT_FALSE(handle);
    RunFrames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// Even with no duration a tween does nothing in the call that makes it. That leaves time to attach
// OnComplete and still hear it, which the check for 0 before the frame pins down.
TEST_P(TweenKinds, ZeroDurationSetsTheEndValueInTheNextTweenPhase) {
    const KindCase& kind = GetParam();
    int completions = 0;
    kind.start(tweens(), item, 0.0).OnComplete([&] { ++completions; });
    EXPECT_EQ(completions, 0);
    RunFrames(1);
    EXPECT_EQ(kind.read(item), kind.end);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TweenKinds, testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second pulse is made on frame 6 and lasts six frames, so it ends on frame 12, not 11. The
// zero-length call made in the same callback waits for frame 7, so a callback that chains another
// cannot loop within one frame.
TEST_F(TweenTest, ChainedFromACompletionTheSecondTweenCountsFromThatFrame) {
    // The pulse of an item landing on a stack: up in 0.1 s, then back in 0.1 s.
    tweens().Scale(item, 2.0f, 0.1).OnComplete([&] {
        log.Add("up");
        tweens().Scale(item, 1.0f, 0.1).OnComplete(log.Adder("back"));
        tweens().After(0.0, log.Adder("zero-length made in a callback"));
    });
    RunFrames(20);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"up@6", "zero-length made in a callback@7", "back@12"}));
    EXPECT_EQ(item.localScale(), glm::vec3(1.0f));
}

// At half speed 0.2 s of game time takes 0.4 s, or 24 frames, while the real clock still counts
// 0.1 s as six frames. The scale is set after both calls are made, so it acts on tweens that
// already exist.
TEST_F(TweenTest, AfterIsADelayedCallOnTheTweenClock) {
    tweens().After(0.2, log.Adder("game"));
    tweens().After(0.1, log.Adder("real")).SetClock(Clock::Real);
    engine.SetTimeScale(0.5);
    RunFrames(30);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"real@6", "game@24"}));
}

// 0.05 s is three frames, so the linear height is 1/3, 2/3 and 1. The callback reads the item
// itself, so a call made before the value was written would see 0 first. The last value gets its
// call too.
TEST_F(TweenTest, OnUpdateRunsEveryFrameAfterTheValueIsSet) {
    std::vector<float> seen;
    tweens().LocalMoveY(item, 1.0f, 0.05).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(item.localPosition().y);
    });
    RunFrames(6);
    ASSERT_EQ(seen.size(), 3u);  // three frames of 1/60 s, then it has ended
    EXPECT_FLOAT_EQ(seen[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(seen[1], 2.0f / 3.0f);
    EXPECT_EQ(seen[2], 1.0f);
}

// --- Eases ------------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    const char* name;
    float half;  // the value at t = 0.5
};

// Each middle value follows from the curve's formula at 0.5: OutCubic is 1 - 0.5^3 = 0.875 and
// InExpo is 2^-5 = 0.03125. OutBack is above 1 because it overshoots before settling, so a result
// must not be clamped to the range 0 to 1.
const EaseCase kEaseCases[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InCirc, "InCirc", 1.0f - std::sqrt(0.75f)},
    {Ease::OutCirc, "OutCirc", std::sqrt(0.75f)},
    {Ease::InExpo, "InExpo", 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.96875f},
    {Ease::OutBack, "OutBack", 1.0876975f},
    {Ease::InOutSine, "InOutSine", 0.5f},
};

class Eases : public testing::TestWithParam<EaseCase> {};

// The end points are compared exactly because tweens rely on them to land on their end value. An
// exponential curve does not give that by itself: 2^(10t - 10) is about 0.001 at t = 0. Times
// outside 0 to 1 count as the nearer end.
TEST_P(Eases, EndPointsAreExactAndTheMiddleHasTheCurvesShape) {
    const EaseCase& c = GetParam();
    EXPECT_EQ(platform::ApplyEase(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(platform::ApplyEase(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(platform::ApplyEase(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(platform::ApplyEase(c.ease, 1.5f), 1.0f);
    EXPECT_NEAR(platform::ApplyEase(c.ease, 0.5f), c.half, 1e-5f);
    // No jump next to the end points.
    EXPECT_NEAR(platform::ApplyEase(c.ease, 1e-4f), 0.0f, 2e-2f);
    // The tolerance is wide because the circular eases are steep at one end: InCirc at 0.9999 is 1
    // - sqrt(1 - 0.9999^2), about 0.986, so 0.014 short of 1.
    EXPECT_NEAR(platform::ApplyEase(c.ease, 1.0f - 1e-4f), 1.0f, 2e-2f);
}

INSTANTIATE_TEST_SUITE_P(All, Eases, testing::ValuesIn(kEaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Six of twelve frames is t = 0.5, where OutQuad gives 0.75 and a linear tween would give 0.5.
TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    tweens().LocalMoveY(item, 1.0f, 0.2);
    RunFrames(6);
    EXPECT_FLOAT_EQ(item.localPosition().y, 0.75f);
}

// --- Delay and loops ----------------------------------------------------------------------------

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    // The delay takes frames 1 to 6 and the move frames 7 to 12. As the start is read only when
    // the delay is over, the height of 0.5 set in between counts: on frame 9 the item is half way
    // from 0.5 to 1, at 0.75. A start read at creation would give 0.5 there.
    const TweenHandle handle = tweens().LocalMoveY(item, 1.0f, 0.1).SetDelay(0.1).SetEase(Ease::Linear);
    RunFrames(3);
    EXPECT_TRUE(handle.IsActive());
    EXPECT_FALSE(handle.IsPlaying());
    item.SetLocalPosition({0, 0.5f, 0});  // moved by game code while the tween waits
    RunFrames(3);                         // frame 6: the delay is over
    EXPECT_TRUE(handle.IsPlaying());
    EXPECT_FLOAT_EQ(item.localPosition().y, 0.5f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(item.localPosition().y, 0.75f);
    RunFrames(2);
    EXPECT_NE(item.localPosition().y, 1.0f);
    RunFrames(1);
    EXPECT_EQ(item.localPosition().y, 1.0f);
    EXPECT_FALSE(handle);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    int endFrame;  // legs of 0.1 s: six frames each
    float finalY;
    // Tells the loop types apart one frame into the second leg: Yoyo has come down to 5/6, Restart
    // has jumped back and climbed to 1/6, and a tween without a second leg stays at 1.
    float yAtFrame7;
};

// The final height depends on the number of legs for Yoyo, where an even number ends back at 0,
// but not for Restart, where each leg ends at 1.
const LoopCase kLoopCases[] = {
    {"Once", 1, LoopType::Yoyo, 6, 1.0f, 1.0f},
    {"YoyoThereAndBack", 2, LoopType::Yoyo, 12, 0.0f, 5.0f / 6.0f},
    {"YoyoThreeLegs", 3, LoopType::Yoyo, 18, 1.0f, 5.0f / 6.0f},
    {"RestartTwice", 2, LoopType::Restart, 12, 1.0f, 1.0f / 6.0f},
    {"ZeroCountsAsOne", 0, LoopType::Restart, 6, 1.0f, 1.0f},
};

class TweenLoops : public TweenTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, PlayTheirLegsAndEndOnTheLastOne) {
    const LoopCase& c = GetParam();
    tweens()
        .LocalMoveY(item, 1.0f, 0.1)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnComplete(log.Adder("done"));
    std::vector<float> heights;  // after frames 1, 2, ...
    // Entry i holds the height after frame i + 1. The six frames past the end show that the value
    // stays where it was left and that the completion is not repeated.
    for (int i = 0; i < c.endFrame + 6; ++i) {
        RunFrames(1);
        heights.push_back(item.localPosition().y);
    }
    // Holds for Restart as well: the frame on which a leg ends shows its end value, and the jump
    // back is seen one frame later.
    EXPECT_EQ(heights[5], 1.0f);  // the first leg lands exactly on its last frame
    EXPECT_NEAR(heights[6], c.yAtFrame7, 1e-5f);
    // One line in all, so the callback belongs to the whole tween and not to each leg.
    EXPECT_EQ(log.lines, std::vector<std::string>{"done@" + std::to_string(c.endFrame)});
    EXPECT_EQ(heights[c.endFrame - 1], c.finalY);
    EXPECT_EQ(heights.back(), c.finalY);
}

INSTANTIATE_TEST_SUITE_P(Loops, TweenLoops, testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, AnInfiniteYoyoGoesBackAndForthUntilKilled) {
    // The warning sign bobbing over a full trash bin.
    int completions = 0;
    TweenHandle bob = tweens()
                          .LocalMoveY(item, 1.0f, 0.5)
                          .SetEase(Ease::Linear)
                          .SetLoops(-1, LoopType::Yoyo)
                          .OnComplete([&] { ++completions; });
    // Starts at the opposite extreme, as does the highest, so the loop has to see the item at both
    // ends for the checks to pass.
    float lowest = 1.0f;
    float highest = 0.0f;
    // 600 frames are 10 s, or twenty legs of 0.5 s. The tolerances below allow for rounding built
    // up over so many steps.
    for (int i = 0; i < 600; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, item.localPosition().y);
        highest = std::max(highest, item.localPosition().y);
    }
    EXPECT_TRUE(bob.IsActive());
    EXPECT_NEAR(lowest, 0.0f, 1e-4f);
    EXPECT_NEAR(highest, 1.0f, 1e-4f);
    RunFrames(15);  // 10.25 s: the middle of a leg going up
    EXPECT_NEAR(item.localPosition().y, 0.5f, 1e-4f);
    bob.Kill();
    const float left = item.localPosition().y;
    RunFrames(30);
    EXPECT_FALSE(bob);
    EXPECT_EQ(item.localPosition().y, left);
    EXPECT_EQ(completions, 0);
}

// Completing by force during the delay has to do what a natural end does: take the end value and
// call back. The second Kill finds the tween gone and must not call back again.
TEST_F(TweenTest, KillWithCompleteSetsTheEndValueAndCallsBackOnce) {
    int completions = 0;
    TweenHandle handle = tweens().Scale(item, 3.0f, 1.0).SetDelay(0.5).OnComplete([&] { ++completions; });
    RunFrames(2);  // still in its delay: the start value is read on the kill
    handle.Kill(true);
    handle.Kill(true);
    EXPECT_EQ(item.localScale(), glm::vec3(3.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(handle);
    RunFrames(80);
    EXPECT_EQ(completions, 1);

    // A pulse that chains itself: completing one starts the next, which lives on.
    int pulses = 0;
    // A std::function held by name, because the lambda has to refer to itself. The callbacks use
    // it and the counter by reference, so no frame may run once this test has returned.
    std::function<void()> pulse = [&] {
        tweens().Scale(item, 2.0f, 0.1).OnComplete([&] {
            ++pulses;
            pulse();
        });
    };
    pulse();
    // The forced completion starts a new tween on the same target while Kill is still at work.
    // Kill takes only the one it found, so it returns 1; if it also took the new one, each
    // completion would make another and it would never finish.
    EXPECT_EQ(tweens().Kill(&item, true), 1);
    EXPECT_EQ(pulses, 1);
    EXPECT_TRUE(tweens().IsTweening(&item));
}

// --- Sequences ----------------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlacesAppendJoinIntervalAndCallback) {
    // Append puts a step at the current end, Join at the start of the step appended before it, and
    // Insert at a given time. The rise covers 0 to 0.1 s, the interval runs to 0.15 and the climb
    // to 0.25, so the climb ends on frame 15. The joined scale and the inserted call both fall at
    // 0.05 s, frame 3.
    Sequence sequence = tweens().CreateSequence();
    sequence.AppendCallback(log.Adder("start"))
        .Append(tweens().LocalMoveY(item, 1.0f, 0.1).SetEase(Ease::Linear).OnComplete(log.Adder("rise")))
        .Join(tweens().Scale(item, 2.0f, 0.05).OnComplete(log.Adder("joined")))
        .AppendInterval(0.05)
        .AppendCallback(log.Adder("after interval"))
        // Reads its start when reached: the height the first tween left.
        .Append(tweens().LocalMoveY(item, 3.0f, 0.1).SetEase(Ease::Linear).OnComplete(log.Adder("climb")))
        .Insert(0.05, tweens().After(0.0, log.Adder("inserted")))
        .OnComplete(log.Adder("sequence"));
    // 0.1 + 0.05 + 0.1: the joined and inserted steps lie within that span and add nothing.
    EXPECT_DOUBLE_EQ(sequence.duration(), 0.25);
    EXPECT_EQ(tweens().activeCount(), 1u);  // the sequence drives the rest
    RunFrames(12);
    // Frame 12 is 0.2 s, the middle of the climb. Had the climb read its start when the sequence
    // was built, it would go from 0 and be at 1.5 here.
    EXPECT_FLOAT_EQ(item.localPosition().y, 2.0f);  // half way from 1 to 3
    RunFrames(10);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start@1", "joined@3", "inserted@3", "rise@6",
                                                   "after interval@9", "climb@15", "sequence@15"}));
    EXPECT_EQ(item.localPosition().y, 3.0f);
    EXPECT_EQ(item.localScale(), glm::vec3(2.0f));
}

// The first sequence ends three legs of six frames on frame 18 and fires its callback in each leg.
// The second plays twelve frames forward and then the same steps in reverse order, so on frame 18
// the other object is back at 1, where its two moves meet, and on frame 24 at 0.
TEST_F(TweenTest, SequenceLoopsReplayTheirCallbacksAndYoyoRewindsValues) {
    int ticks = 0;
    tweens()
        .CreateSequence()
        .Append(tweens().LocalMoveY(item, 1.0f, 0.1).SetEase(Ease::Linear))
        .AppendCallback([&] { ++ticks; })
        .SetLoops(3, LoopType::Restart)
        .OnComplete(log.Adder("restart"));
    auto& other = engine.CreateObject("Other").transform();
    tweens()
        .CreateSequence()
        .Append(tweens().LocalMoveY(other, 1.0f, 0.1).SetEase(Ease::Linear))
        .Append(tweens().LocalMoveY(other, 3.0f, 0.1).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(log.Adder("yoyo"));
    RunFrames(18);  // forward: 0 -> 1 -> 3; back from frame 12
    EXPECT_NEAR(other.localPosition().y, 1.0f, 1e-5f);
    RunFrames(6);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(item.localPosition().y, 1.0f);
    EXPECT_EQ(other.localPosition().y, 0.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"restart@18", "yoyo@24"}));
}

// A refused call changes nothing and still returns the sequence, so the chain goes on past it. The
// frame run first matters: a tween can be added until it has begun to play. Appending outer to
// itself is refused too, as a sequence cannot hold itself.
TEST_F(TweenTest, AddingARunningOrNestedTweenToASequenceIsRefused) {
    const TweenHandle running = tweens().LocalMoveY(item, 1.0f, 1.0);
    RunFrames(1);
    Sequence outer = tweens().CreateSequence();
    Sequence inner = tweens().CreateSequence();
    inner.Append(tweens().Scale(item, 2.0f, 0.5));
    outer.Append(running).Append(inner).Append(outer);
    EXPECT_DOUBLE_EQ(outer.duration(), 0.5);  // only the inner sequence went in
    inner.AppendInterval(1.0);                // already inside another sequence
    EXPECT_DOUBLE_EQ(inner.duration(), 0.5);
    RunFrames(1);
    outer.AppendInterval(1.0);  // already running
    EXPECT_DOUBLE_EQ(outer.duration(), 0.5);
    EXPECT_TRUE(running.IsActive());
}

// --- Killing ------------------------------------------------------------------------------------

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweensInsideSequencesToo) {
    auto& other = engine.CreateObject("Other").transform();
    int sign = 0;
    tweens().Scale(item, 2.0f, 0.5).OnComplete(log.Adder("item scale"));
    tweens().Move(item, {5, 0, 0}, 0.5).OnComplete(log.Adder("item move"));
    tweens()
        .CreateSequence()
        .Append(tweens().LocalMoveY(item, 1.0f, 0.1).OnComplete(log.Adder("item in sequence")))
        .Join(tweens().LocalMoveY(other, 1.0f, 0.2).OnComplete(log.Adder("other in sequence")))
        .OnComplete(log.Adder("sequence"));
    tweens().Scale(other, 0.5f, 0.5).OnComplete(log.Adder("other scale"));
    // A generic To knows only its two functions, so it needs SetTarget before it can be found by
    // target. The address of any variable will do as the key.
    tweens()
        .To<float>([&] { return float(sign); }, [&](const float& v) { sign = int(v); }, 9.0f, 0.2)
        .SetTarget(&sign);
    RunFrames(3);
    EXPECT_TRUE(tweens().IsTweening(&item));
    const glm::vec3 scale = item.localScale();
    // Two tweens of its own and one inside the sequence. The sequence itself is not counted, as it
    // has no tie to the item.
    EXPECT_EQ(tweens().Kill(&item), 3);
    EXPECT_FALSE(tweens().IsTweening(&item));
    EXPECT_EQ(tweens().Kill(&sign, true), 1);
    EXPECT_EQ(sign, 9);
    RunFrames(40);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"other in sequence@12", "sequence@12", "other scale@30"}));
    EXPECT_EQ(item.localScale(), scale);
    EXPECT_EQ(tweens().Kill(&item), 0);
}

// Covers a running tween, a running sequence and a call that has not yet seen a frame. Each counts
// as one, and none of them calls back.
TEST_F(TweenTest, KillAllStopsEverything) {
    tweens().Scale(item, 2.0f, 0.5).OnComplete(log.Adder("scale"));
    tweens().CreateSequence().AppendInterval(0.1).OnComplete(log.Adder("sequence"));
    RunFrames(1);
    tweens().After(0.1, log.Adder("pending"));
    EXPECT_EQ(tweens().KillAll(), 3);
    RunFrames(40);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// The tweens here are tied to an object in different ways: by the transform they animate, by
// SetLink, or by both. None may write or call back once that object is gone. In the sequence only
// the step on the destroyed object is dropped; its sibling and the sequence still end on frame 12.
TEST_F(TweenTest, DestroyingTheAnimatedOrLinkedObjectDropsTheTweenSilently) {
    auto& owner = engine.CreateObject("Owner");
    auto& sequenced = engine.CreateObject("Sequenced");
    int written = 0;
    const TweenHandle scale = tweens().Scale(item, 2.0f, 0.5).OnComplete(log.Adder("scale"));
    const TweenHandle linked =
        tweens()
            .To<float>([] { return 0.0f; }, [&](const float&) { ++written; }, 1.0f, 0.5)
            .SetLink(owner)
            .OnComplete(log.Adder("linked"));
    // Linking elsewhere keeps the tween tied to the transform it moves.
    const TweenHandle relinked =
        tweens().LocalMoveY(item, 1.0f, 0.5).SetLink(owner).OnComplete(log.Adder("relinked"));
    tweens()
        .CreateSequence()
        .Append(tweens().Scale(sequenced.transform(), 2.0f, 0.2).OnComplete(log.Adder("child")))
        .Join(tweens().After(0.2, log.Adder("sibling")))
        .OnComplete(log.Adder("sequence"));
    RunFrames(3);
    engine.Destroy(&object);
    engine.Destroy(&owner);
    engine.Destroy(&sequenced);
    const int writtenBefore = written;
    EXPECT_FALSE(scale);  // outside a frame the objects go at once
    EXPECT_FALSE(linked);
    EXPECT_FALSE(relinked);
    RunFrames(40);
    EXPECT_EQ(written, writtenBefore);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sibling@12", "sequence@12"}));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// The second half depends on the order within a frame: Update asks for the destruction, then the
// tweens run, and the object goes at the end. So the zero-length tween still lands on frame 3.
// Destroyed outside a frame, the object takes its tween along before it can run.
TEST_F(TweenTest, ATweenOnAnObjectDestroyedThisFrameStillRunsUntilTheFrameEnds) {
    tweens().Scale(item, 2.0f, 0.0).OnComplete(log.Adder("landed"));
    engine.Destroy(&object, 0.0);  // outside a frame: at once
    RunFrames(2);
    EXPECT_TRUE(log.lines.empty());

    auto& next = engine.CreateObject("Next");
    auto& killer = next.AddComponent<OnUpdate>();
    killer.run = [&] { engine.Destroy(&next); };
    tweens().Scale(next.transform(), 2.0f, 0.0).OnComplete(log.Adder("landed"));
    RunFrames(2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"landed@3"});
}

// --- Clocks -------------------------------------------------------------------------------------

TEST_F(TweenTest, RealClockTweensIgnoreTheTimeScale) {
    auto& other = engine.CreateObject("Other").transform();
    engine.SetTimeScale(0.0);
    tweens().LocalMoveY(item, 1.0f, 0.2).SetClock(Clock::Real).OnComplete(log.Adder("real"));
    tweens().LocalMoveY(other, 1.0f, 0.2).OnComplete(log.Adder("game"));
    RunFrames(12);
    EXPECT_EQ(item.localPosition().y, 1.0f);
    EXPECT_EQ(other.localPosition().y, 0.0f);
    engine.SetTimeScale(2.0);
    RunFrames(6);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"real@12", "game@18"}));
}

// --- Rotation and counting ------------------------------------------------------------------------

TEST_F(TweenTest, RotationTakesTheShortestWay) {
    const struct {
        const char* name;
        glm::quat end;
    } cases[] = {
        {"across zero", platform::EulerDegrees({0, 350, 0})},
        {"same turn, other sign", -platform::EulerDegrees({0, 350, 0})},
    };
    // Both rows are the same turn, written as q and as -q. One of the two has a negative dot
    // product with the start, and a blend that ignored the sign would take the long way round for
    // it. The rotation is set back to 10 degrees each time so both rows start alike.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item.SetRotation(platform::EulerDegrees({0, 10, 0}));
        tweens().Rotate(item, c.end, 0.2).SetEase(Ease::Linear);
        RunFrames(6);
        // Half way from 10 to -10 degrees of yaw through 0, not through 180.
        EXPECT_NEAR(glm::dot(item.forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
        RunFrames(6);
        // The absolute value accepts q and -q alike, since they stand for the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(item.rotation(), c.end)), 1.0f, 1e-6f);
    }
    // Local rotation under a turned parent.
    auto& parent = engine.CreateObject("Parent").transform();
    parent.SetRotation(platform::EulerDegrees({0, 90, 0}));
    item.SetParent(&parent, false);
    item.SetLocalRotation(glm::quat(1, 0, 0, 0));
    tweens().LocalRotate(item, platform::EulerDegrees({0, -170, 0}), 0.2);
    RunFrames(12);
    EXPECT_NEAR(std::abs(glm::dot(item.localRotation(), platform::EulerDegrees({0, -170, 0}))), 1.0f, 1e-6f);
    // The parent's 90 degrees and the local -170 add up to -80, which shows that LocalRotate
    // leaves the parent's turn out of its target.
    EXPECT_NEAR(std::abs(glm::dot(item.rotation(), platform::EulerDegrees({0, -80, 0}))), 1.0f, 1e-6f);
}

// The target is in world space: with the parent at x = 10 and scale 2 the local position has to be
// ((0 - 10) / 2, 4 / 2, 0), so (-5, 2, 0).
TEST_F(TweenTest, MoveReachesTheWorldPositionUnderAParent) {
    auto& parent = engine.CreateObject("Parent").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale(glm::vec3(2.0f));
    item.SetParent(&parent, false);
    tweens().Move(item, {0, 4, 0}, 0.1);
    RunFrames(6);
    EXPECT_NEAR(glm::distance(item.position(), glm::vec3(0, 4, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(item.localPosition(), glm::vec3(-5, 2, 0)), 0.0f, 1e-5f);
}

// The starting number is told as well, on the first frame, so a display shows it at once and a
// count from 7 to 7 still calls back once.
TEST_F(TweenTest, CountCallsBackOnEveryNewWholeNumber) {
    const struct {
        const char* name;
        int from;
        int to;
        std::vector<int> expected;
    } cases[] = {
        {"up", 0, 4, {0, 1, 2, 3, 4}},
        {"down", 3, -1, {3, 2, 1, 0, -1}},
        {"same", 7, 7, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> steps;
        std::vector<std::uint64_t> frames;
        tweens().Count(c.from, c.to, 0.5, [&](int v) {
            steps.push_back(v);
            frames.push_back(frame());
        });
        const std::uint64_t start = frame();
        // Ten frames longer than the count itself, so it has ended before the vectors its callback
        // writes to go out of scope.
        RunFrames(40);
        EXPECT_EQ(steps, c.expected);
        EXPECT_EQ(frames.front(), start + 1);
        EXPECT_LE(frames.back(), start + 30);
    }
    // More than one step per frame: only the newest number is told.
    std::vector<int> steps;
    tweens().Count(150, 200, 0.5, [&](int v) { steps.push_back(v); }).SetEase(Ease::Linear);
    RunFrames(30);
    // 50 numbers in 30 frames are about 1.67 a frame, so each frame brings a new one: 30 calls,
    // and one more for the starting 150.
    EXPECT_EQ(steps.size(), 31u);
    EXPECT_EQ(steps.front(), 150);
    EXPECT_EQ(steps.back(), 200);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

// --- UI elements ----------------------------------------------------------------------------------

TEST_F(TweenTest, UiTweensReachTheirEndValuesThroughTheElementsRules) {
    auto& panel = engine.CreateObject("Panel");
    auto& group = panel.AddComponent<platform::FadeGroup>();
    auto& image = panel.AddComponent<platform::Image>();
    auto& text = panel.AddComponent<platform::Text>();
    auto& slider = panel.AddComponent<platform::Slider>();
    group.alpha = 0.0f;
    image.fillAmount = 0.0f;
    std::vector<float> heard;
    const auto subscription = slider.onValueChanged.Subscribe([&](const float& v) { heard.push_back(v); });

    platform::FadeTo(group, 1.0f, 0.2);
    platform::FillTo(image, 1.0f, 0.2).SetEase(Ease::OutBack);  // overshoots 1; the image keeps it in range
    platform::ColorTo(image, {1, 1, 1, 0}, 0.2);
    platform::ColorTo(text, {1, 0, 0, 1}, 0.2);
    platform::SliderTo(slider, 0.5f, 0.2).SetEase(Ease::Linear);
    float highestFill = 0.0f;
    for (int i = 0; i < 11; ++i) {
        RunFrames(1);
        highestFill = std::max(highestFill, image.fillAmount);
    }
    EXPECT_LT(group.alpha, 1.0f);
    // Exactly 1: the ease went past it, and the image held the value back each time.
    EXPECT_EQ(highestFill, 1.0f);
    RunFrames(1);
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_EQ(image.fillAmount, 1.0f);
    EXPECT_EQ(image.color, glm::vec4(1, 1, 1, 0));
    EXPECT_EQ(text.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(slider.value, 0.5f);
    ASSERT_EQ(heard.size(), 12u);  // one change a frame
    EXPECT_EQ(heard.back(), 0.5f);
}

// The target of a UI tween is the element, not its object: killing by the image takes its fill and
// colour but leaves the fade on the same panel. The fade then ends with its own component while
// the panel lives on.
TEST_F(TweenTest, UiTweensAreKilledByElementAndEndWithIt) {
    auto& panel = engine.CreateObject("Panel");
    auto& group = panel.AddComponent<platform::FadeGroup>();
    auto& image = panel.AddComponent<platform::Image>();
    group.alpha = 0.0f;
    platform::FillTo(image, 0.0f, 0.5).OnComplete(log.Adder("fill"));
    platform::ColorTo(image, {0, 0, 0, 1}, 0.5).OnComplete(log.Adder("colour"));
    const TweenHandle fade = platform::FadeTo(group, 1.0f, 0.5).OnComplete(log.Adder("fade"));
    RunFrames(3);
    EXPECT_EQ(tweens().Kill(&image), 2);
    engine.Destroy(&group);  // the component alone
    EXPECT_FALSE(fade);
    RunFrames(40);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// --- Designer curves ------------------------------------------------------------------------------

TEST(CurveTest, EvaluatesKeysExactlyAndHermiteSegmentsBetween) {
    // A key is time, value, slope arriving and slope leaving. The order given here does not
    // matter, as the curve sorts by time. At 0.75 the value comes from the second half: 0.5 * 1
    // from the top plus 0.5 * -0.125 * -4 from the slope, 0.75 in all.
    const Curve arc(
        {{1.0f, 0.0f, -4.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}});  // unsorted
    const struct {
        float time;
        float value;
    } points[] = {
        {-1.0f, 0.0f},
        {0.0f, 0.0f},
        {0.5f, 1.0f},
        {1.0f, 0.0f},
        {2.0f, 0.0f},
        // Hermite with slope 4 leaving 0 and a flat top at 0.5: 0.5 * h10 * 4 + h01 at s = 0.5.
        {0.25f, 0.75f},
        {0.75f, 0.75f},
    };
    for (const auto& p : points)
        EXPECT_FLOAT_EQ(arc.Evaluate(p.time), p.value) << "at " << p.time;

    // From 2 at time 0 to 6 at time 2, so it rises by 2 per unit of time: 2 + 0.5 * 2 = 3.
    const Curve line = Curve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 3.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 5.0f);
    const Curve smooth = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);  // smoothstep
    // A curve without keys is valid to ask and gives 0.
    EXPECT_EQ(Curve().Evaluate(0.3f), 0.0f);
}

TEST(CurveTest, StepsJumpsAndBadKeys) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope turns the segment into a step: the first key's value holds until the time
    // of the next key, which then applies at once.
    const Curve step({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, inf, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    // Two keys at the same time make a jump, and the later one in the list counts at that very
    // moment.
    const Curve jump({{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 3.0f}});
    EXPECT_EQ(jump.Evaluate(1.0f), 3.0f);
    // An empty text means the keys are in order. Infinite slopes pass, as steps need them, whereas
    // a time or value that is not finite is reported with the index of its key.
    EXPECT_EQ(step.Check(), "");
    EXPECT_EQ(Curve({{0.0f, 0.0f}, {std::nanf(""), 1.0f}}).Check(), "key 1: time is not a finite number");
    EXPECT_EQ(Curve({{0.0f, inf}}).Check(), "key 0: value is not a finite number");
}

}  // namespace
