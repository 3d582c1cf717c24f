/*
 * Plays a small controller through an Animator frame by frame, then breaks fresh controllers built
 * the same way and reads the problem Check() reports. The fixture binds events to a log of names
 * and frame numbers, so an expected log states what fires and when. Tests set parameters first and
 * run frames afterwards; the frame that takes a transition already moves the new clip on, which is
 * why a swing begun in frame 1 ends in frame 60 at 1/60 s a frame.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "support/TestWorld.h"

namespace {

using platform::Animator;
using platform::AnimatorController;

// FNV-1a 32-bit reference values: ids written into saved designer data must never change.
static_assert(Animator::StringToHash("") == static_cast<int>(0x811C9DC5u));
// FNV-1a starts from 0x811C9DC5. For "a" it XORs in 0x61, multiplies by 0x01000193 and keeps the
// low 32 bits, giving 0xE40C292C. Both values are above the largest 32-bit int, so the casts wrap
// them to negative ids.
static_assert(Animator::StringToHash("a") == static_cast<int>(0xE40C292Cu));

// A harvester's controller: idles, swings once on a trigger (hit frame halfway, end at the end)
// at the pace of the float "speed", walks while "walking" is true and falls over while "dead".
std::shared_ptr<AnimatorController> Harvester() {
    auto c = std::make_shared<AnimatorController>("Harvester");
    c->AddFloat("speed", 1.0f);
    c->AddTrigger("swing");
    c->AddBool("walking");
    c->AddBool("dead");
    c->AddState("Idle", 1.0, true);
    // Declared end first; the logs still show Hit before HitComplete, so events fire by their time
    // in the clip and not by their order here.
    c->AddState("Swing", 1.0).SpeedFrom("speed").Event(1.0f, "HitComplete").Event(0.5f, "Hit");
    c->AddState("Walk", 0.5, true).Event(0.25f, "Footstep");
    c->AddState("Dead", 1.0);
    // No source state is named, so this transition and the swing below can be taken from wherever
    // the animator is.
    c->AddTransition("", "Dead").WhenTrue("dead").Fade(0.25);
    c->AddTransition("Dead", "Idle").WhenFalse("dead");
    c->AddTransition("", "Swing").OnTrigger("swing");
    c->AddTransition("Swing", "Idle").AfterExitTime();
    c->AddTransition("Idle", "Walk").WhenTrue("walking");
    c->AddTransition("Walk", "Idle").WhenFalse("walking");
    return c;
}

class AnimatorTest : public testing_support::TestWorld {
protected:
    std::shared_ptr<AnimatorController> controller = Harvester();
    Animator* animator = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        ASSERT_EQ(controller->Check(), "");
        animator = &engine.CreateObject("Unit").AddComponent<Animator>(controller);
        for (const char* event : {"Hit", "HitComplete", "Footstep"}) {
            animator->Bind(event, [this, event] {
                log.push_back(std::string(event) + "@" + std::to_string(engine.time().frameCount));
            });
        }
    }
};

TEST_F(AnimatorTest, TriggerPlaysTheOneShotOnceAndReturnsToIdle) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("swing");
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Swing"));
    EXPECT_FALSE(animator->GetBool("swing")) << "the transition uses the trigger up";
    RunFrames(58);
    EXPECT_TRUE(animator->IsInState("Swing"));
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Idle")) << "hands over in the frame the clip ends";
    RunFrames(120);
    EXPECT_EQ(log, (std::vector<std::string>{"Hit@30", "HitComplete@60"}));
    EXPECT_TRUE(animator->IsInState("Idle"));
}

struct PaceCase {
    const char* name;
    float speed;
    double step;
    int frames;
    std::vector<std::string> events;
    const char* finalState;
};

void PrintTo(const PaceCase& c, std::ostream* out) {
    *out << c.name;
}

// Clip time is frame time times speed: at speed 2 the halfway point at 0.5 s comes after 0.25 s,
// in frame 15. In the last case each frame moves the clip by 2 * 0.3 = 0.6 s, so frame 1 passes
// 0.5 and frame 2, at 1.2, passes the end. At speed 0 the clip makes no progress, so the state
// stays Swing.
const PaceCase kPaceCases[] = {
    {"Speed1", 1.0f, 1.0 / 60.0, 200, {"Hit@30", "HitComplete@60"}, "Idle"},
    {"Speed2", 2.0f, 1.0 / 60.0, 200, {"Hit@15", "HitComplete@30"}, "Idle"},
    {"SpeedHalf", 0.5f, 1.0 / 60.0, 200, {"Hit@60", "HitComplete@120"}, "Idle"},
    {"Speed0FiresNothing", 0.0f, 1.0 / 60.0, 200, {}, "Swing"},
    {"FrameLongerThanTheClip", 1.0f, 5.0, 3, {"Hit@1", "HitComplete@1"}, "Idle"},
    {"TwoBigFrames", 2.0f, 0.3, 4, {"Hit@1", "HitComplete@2"}, "Idle"},
};

// Joins the fixture with a parameter, so each case runs SetUp() and gets a new animator and an
// empty log.
class AnimatorPace : public AnimatorTest, public testing::WithParamInterface<PaceCase> {};

TEST_P(AnimatorPace, EventsFireOnceAtTheirTimesScaledBySpeed) {
    const PaceCase& c = GetParam();
    animator->SetFloat("speed", c.speed);
    animator->SetTrigger("swing");
    RunFrames(c.frames, c.step);
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(animator->stateName(), c.finalState);
}

// GoogleTest wants just letters, digits and underscores in these names, and no name twice in a
// suite, so the names in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(Animator, AnimatorPace, testing::ValuesIn(kPaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, LoopingClipFiresItsEventOncePerLoop) {
    animator->SetBool("walking", true);
    RunFrames(80);  // 0.5 s loops, event a quarter in: 0.125 s, 0.625 s, 1.125 s
    EXPECT_EQ(log, (std::vector<std::string>{"Footstep@8", "Footstep@38", "Footstep@68"}));
    // 80 frames are 1.333 s, or 2.667 loops of 0.5 s: two whole loops and 0.667 of the third.
    EXPECT_EQ(animator->loopCount(), 2);
    EXPECT_NEAR(animator->normalizedTime(), 0.667f, 1e-3f);

    log.clear();
    // Goes from 2.667 loops to 5.667, so the event's point is crossed three times, at 3.25, 4.25
    // and 5.25.
    RunFrames(1, 1.5);  // three loops in one frame
    EXPECT_EQ(log, (std::vector<std::string>{"Footstep@81", "Footstep@81", "Footstep@81"}));
}

TEST_F(AnimatorTest, BoolSwitchesStatesAndHoldsWithoutRestarting) {
    animator->SetBool("dead", true);
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Dead"));
    EXPECT_EQ(animator->previousStateName(), "Idle");
    RunFrames(29);
    // The any-state transition must not re-enter the state it leads to while the bool stays true.
    EXPECT_TRUE(animator->IsInState("Dead"));
    // 30 frames since the switch are 0.5 s of the 1 s clip; a restart on every frame would keep
    // this near 0.
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
    EXPECT_EQ(animator->previousStateName(), "") << "the 0.25 s fade is over";
    EXPECT_EQ(animator->crossFadeWeight(), 1.0f);

    animator->SetBool("dead", false);
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreIgnored) {
    animator->SetFloat("nope", 3.0f);
    animator->SetBool("nope", true);
    animator->SetTrigger("nope");
    animator->ResetTrigger("nope");
    animator->SetBool("speed", true);  // a float, not a bool
    animator->SetTrigger("dead");      // a bool, not a trigger
    EXPECT_EQ(animator->GetFloat("nope"), 0.0f);
    EXPECT_FALSE(animator->GetBool("nope"));
    EXPECT_EQ(animator->GetFloat("speed"), 1.0f);
    EXPECT_FALSE(animator->GetBool("dead"));
    RunFrames(5);
    EXPECT_TRUE(animator->IsInState("Idle"));

    animator->SetFloat(Animator::StringToHash("speed"), 2.0f);
    EXPECT_EQ(animator->GetFloat("speed"), 2.0f) << "ids and names reach the same parameter";

    // Without a controller there are no states or parameters: setters do nothing, Play() returns
    // false and the state name stays empty.
    Animator& bare = engine.CreateObject("Bare").AddComponent<Animator>();
    bare.SetTrigger("swing");
    bare.SetFloat("speed", 1.0f);
    EXPECT_FALSE(bare.Play("Idle"));
    RunFrames(2);
    EXPECT_EQ(bare.stateName(), "");
}

TEST_F(AnimatorTest, AnEventThatMovesTheStateEndsTheOldClipsEvents) {
    // Bind() adds this handler beside the fixture's own, so the log still gets its entry for Hit.
    animator->Bind("Hit", [this] { animator->Play("Idle"); });
    animator->SetTrigger("swing");
    RunFrames(1, 5.0);  // Hit and HitComplete are both due in this frame
    EXPECT_EQ(log, (std::vector<std::string>{"Hit@1"}));
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, HoldsWhileSwitchedOffAndFollowsItsClock) {
    animator->SetBool("walking", true);
    RunFrames(6);
    const float before = animator->normalizedTime();
    animator->SetEnabled(false);
    RunFrames(10);
    EXPECT_EQ(animator->normalizedTime(), before);
    // Switched off before the component is enabled again, so at each moment one of the two holds
    // the animator and each is shown to be enough alone.
    animator->gameObject().SetActive(false);
    animator->SetEnabled(true);
    RunFrames(10);
    EXPECT_EQ(animator->normalizedTime(), before) << "an inactive object holds too";
    animator->gameObject().SetActive(true);
    RunFrames(1);
    EXPECT_GT(animator->normalizedTime(), before);

    engine.SetTimeScale(0.0);
    Animator& menu = engine.CreateObject("Menu").AddComponent<Animator>(controller);
    // With the time scale at 0 the real clock still runs: 6 frames are 0.1 s, which is 0.2 of the
    // 0.5 s walk.
    menu.unscaledTime = true;
    menu.SetBool("walking", true);
    const float paused = animator->normalizedTime();
    RunFrames(6);
    EXPECT_EQ(animator->normalizedTime(), paused);
    EXPECT_NEAR(menu.normalizedTime(), 6.0f / 30.0f, 1e-4f) << "walks from frame 1 on the real clock";
}

struct BrokenCase {
    const char* name;
    void (*breakIt)(AnimatorController&);
    const char* reason;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

// Each entry adds one mistake to a controller that passes Check(), so the reported problem can
// come from that mistake alone.
const BrokenCase kBrokenCases[] = {
    {"ZeroClipLength", [](AnimatorController& c) { c.AddState("Blink", 0.0); },
     "clip length must be above 0"},
    {"UnknownTarget", [](AnimatorController& c) { c.AddTransition("Idle", "Fly").OnTrigger("swing"); },
     "no state \"Fly\""},
    {"ConditionOfTheWrongType",
     [](AnimatorController& c) { c.AddTransition("Idle", "Walk").WhenTrue("speed"); },
     "parameter \"speed\" is a float, not a bool"},
    {"NeitherConditionNorExitTime", [](AnimatorController& c) { c.AddTransition("Walk", "Idle"); },
     "needs a condition or an exit time"},
    {"EventOutsideTheClip", [](AnimatorController& c) { c.AddState("Jump", 1.0).Event(1.5f, "Land"); },
     "event \"Land\" at 1.5 is outside 0..1"},
    {"SameStateTwice", [](AnimatorController& c) { c.AddState("Idle", 1.0); },
     "state \"Idle\" is declared twice"},
    {"UnknownSpeedParameter", [](AnimatorController& c) { c.AddState("Run", 1.0).SpeedFrom("pace"); },
     "no parameter \"pace\""},
};

class AnimatorControllerCheck : public testing::TestWithParam<BrokenCase> {};

TEST_P(AnimatorControllerCheck, NamesTheProblem) {
    auto controller = Harvester();
    GetParam().breakIt(*controller);
    const std::string problem = controller->Check();
    EXPECT_NE(problem.find("\"Harvester\""), std::string::npos) << problem;
    EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorControllerCheck, testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
