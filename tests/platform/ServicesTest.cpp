/*
 * Tests the services a game calls directly: random numbers, pointer and key input, the device,
 * haptics and analytics. They run without an engine, so the tests advance things by hand: input
 * changes take effect at BeginFrame, and the analytics clock is a variable the test sets. The
 * device, haptics and analytics have versions that record calls in memory, and the tests read
 * those records back. Tests that need real files work in a temporary folder of their own.
 * Statistical checks use fixed seeds, so a given generator passes or fails the same way on each
 * run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/Analytics.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/Random.h"

namespace platform {
namespace {

// A fresh folder under the system's temp directory, removed after the test.
class TempFolder {
public:
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for several folders within one process.
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("isleforge-services-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code, remove_all reports failure without throwing. An exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Replaces earlier content. The parent folder must already exist, because an output stream does
// not create folders.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// Line ends are stripped and a final newline adds no empty line, so a file holding "x\n" gives one
// entry. A file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Random

TEST(RandomTest, SameSeedGivesSameSequenceAndReseedRestartsIt) {
    Random a(1234);
    Random b(1234);
    std::vector<float> first;
    // Mixes three kinds of draw, because each may use up a different amount of the sequence; a
    // mismatch in one would shift all that follow.
    for (int i = 0; i < 200; ++i) {
        const int ia = a.Range(0, 1000);
        const float fa = a.Range(-3.0f, 7.0f);
        const glm::vec2 pa = a.InsideUnitCircle();
        ASSERT_EQ(ia, b.Range(0, 1000));
        ASSERT_EQ(fa, b.Range(-3.0f, 7.0f));
        ASSERT_EQ(pa, b.InsideUnitCircle());
        first.push_back(fa);
    }
    a.Reseed(1234);
    for (int i = 0; i < 200; ++i) {
        // The result is ignored, but the draw is needed: the stored floats were the second draw of
        // each round, so the replay has to make the same calls in the same order to meet them
        // again.
        a.Range(0, 1000);
        ASSERT_EQ(first[i], a.Range(-3.0f, 7.0f));
        a.InsideUnitCircle();
    }
    Random other(1235);
    EXPECT_NE(Random(1234).NextU64(), other.NextU64());
}

// Seeded runs are replayed on other machines, so the raw sequence must never drift.
TEST(RandomTest, RawSequenceIsPinned) {
    Random random(42);
    // Three draws in a row pin both how the seed is turned into a state and how the state
    // advances. A change here would give existing seeds different runs.
    EXPECT_EQ(random.NextU64(), 0x15780b2e0c2ec716ull);
    EXPECT_EQ(random.NextU64(), 0x6104d9866d113a7eull);
    EXPECT_EQ(random.NextU64(), 0xae17533239e499a1ull);
}

struct IntRangeCase {
    int min;
    int maxExclusive;
    std::set<int> expected;  // every value that must appear, and nothing else
};

TEST(RandomTest, IntegerRangeIncludesLowerAndExcludesUpperBound) {
    // An upper bound below the lower one, as in (5, 4), is treated like an empty range and gives
    // the lower bound instead of failing.
    const std::vector<IntRangeCase> cases = {
        {0, 3, {0, 1, 2}}, {-2, 1, {-2, -1, 0}},
        {7, 8, {7}},       {5, 5, {5}},  // empty range gives the lower bound
        {5, 4, {5}},
    };
    Random random(7);
    for (const auto& c : cases) {
        // Comparing whole sets catches both a value that never appears and one outside the range.
        // With at most three possible values, 2000 draws leave practically no chance of missing
        // one.
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i)
            seen.insert(random.Range(c.min, c.maxExclusive));
        EXPECT_EQ(seen, c.expected) << "Range(" << c.min << ", " << c.maxExclusive << ")";
    }
}

TEST(RandomTest, IntegerRangeIsUniformAndCoversTheWholeIntSpan) {
    Random random(99);
    std::map<int, int> counts;
    // About 10000 draws fall on each value. The tolerance of 0.02 allows 600 either way, more than
    // seven standard deviations (about 82), so passing does not hinge on the seed.
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i)
        ++counts[random.Range(0, 3)];
    // Visits only values that were drawn, yet a value that never came up would still fail the
    // test: the other two would share all the draws at about 0.5 each.
    for (const auto& [value, count] : counts)
        EXPECT_NEAR(count / double(kDraws), 1.0 / 3.0, 0.02) << value;

    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 100; ++i) {
        // The distance between these bounds does not fit in an int, so Range has to compute it in
        // a wider or unsigned type. Both signs must turn up, which an overflowing width could
        // prevent.
        const int v = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangeStaysWithinBothBounds) {
    struct Case {
        float min;
        float max;
    };
    // Unlike the integer version, reversed bounds such as (5, -5) cover the same span as (-5, 5).
    // For (-1e-8, 1) the width rounds to exactly 1 in float, which tests that rounding does not
    // carry a result past a bound.
    const std::vector<Case> cases = {
        {0.0f, 1.0f}, {-2.5f, 2.5f}, {3.0f, 3.0f}, {5.0f, -5.0f}, {-1e-8f, 1.0f}};
    Random random(3);
    for (const auto& c : cases) {
        const float lo = std::min(c.min, c.max);
        const float hi = std::max(c.min, c.max);
        // Each extreme starts at the opposite bound, so the first draw replaces both.
        float smallest = hi;
        float largest = lo;
        // A hundredth at either end is missed by 5000 uniform draws with a chance of about
        // 0.99^5000, practically zero. For -2.5 to 2.5 the smallest draw must be -2.45 or less.
        // With equal bounds the spread checks ask for exactly that value.
        for (int i = 0; i < 5000; ++i) {
            const float v = random.Range(c.min, c.max);
            ASSERT_GE(v, lo) << c.min << ".." << c.max;
            ASSERT_LE(v, hi) << c.min << ".." << c.max;
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // The draws spread over the whole range, not a part of it.
        EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
    }
    for (int i = 0; i < 5000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        // Exactly 1 is allowed, so code that scales Value into an index has to allow for the upper
        // end.
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, InsideUnitCircleIsUniformOverTheDisc) {
    Random random(11);
    constexpr int kDraws = 20000;
    int inner = 0;
    int right = 0;
    for (int i = 0; i < kDraws; ++i) {
        const glm::vec2 p = random.InsideUnitCircle();
        // The small allowance covers float rounding in the length of a point on the rim.
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
        inner += glm::length(p) <= 0.5f ? 1 : 0;
        right += p.x > 0.0f ? 1 : 0;
    }
    // A disc of half the radius holds a quarter of the area; a random angle and radius would
    // put half of the points there.
    EXPECT_NEAR(inner / double(kDraws), 0.25, 0.02);
    // Half of the points should lie on the right. This catches a lean to one side, which the count
    // by radius cannot see.
    EXPECT_NEAR(right / double(kDraws), 0.5, 0.02);
}

TEST(RandomTest, GuidsAreDistinctWellFormedAndOrderLikeTheirText) {
    Random random(5);
    std::vector<Guid> guids;
    for (int i = 0; i < 500; ++i)
        guids.push_back(random.NewGuid());

    const std::string text = guids.front().ToString();
    // 32 hex digits and 4 dashes. The character at index 14 is the version digit of a UUID, where
    // 4 stands for a randomly made one.
    ASSERT_EQ(text.size(), 36u);
    for (const std::size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ(text[dash], '-') << text;
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;

    std::set<std::string> texts;
    for (const auto& g : guids)
        texts.insert(g.ToString());
    EXPECT_EQ(texts.size(), guids.size());

    // Shuffling by sorting on the key must give the same order as sorting the printed keys.
    std::sort(guids.begin(), guids.end());
    // The two orders can agree because the dashes sit at fixed places and, in ASCII, the digits
    // come before the lower-case letters. Upper-case or unpadded output would break that link.
    std::vector<std::string> sortedTexts;
    for (const auto& g : guids)
        sortedTexts.push_back(g.ToString());
    EXPECT_TRUE(std::is_sorted(sortedTexts.begin(), sortedTexts.end()));
    EXPECT_EQ(guids[3], guids[3]);
    // After sorting, equal keys would stand next to each other, so neighbours are the pair to
    // compare.
    EXPECT_NE(guids[3], guids[4]);
}

TEST(RandomTest, PickReturnsEveryElementAndNothingElse) {
    const std::vector<std::string> names = {"Anna", "Bo", "Cem", "Dita"};
    Random random(8);
    std::set<std::string> seen;
    // With four names, 400 draws leave practically no chance of missing one. The single-element
    // list below allows only index 0, so an index one too high would read past its end.
    for (int i = 0; i < 400; ++i)
        seen.insert(random.Pick(names));
    EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end()));
    const std::vector<int> one = {42};
    EXPECT_EQ(random.Pick(one), 42);
}

// ---------------------------------------------------------------------------------------------
// Input

class InputTest : public ::testing::Test {
protected:
    static constexpr glm::vec2 kCentre{500.0f, 300.0f};

    // Press at the centre, drag by a screen offset and run a frame.
    glm::vec2 DragBy(glm::vec2 screenOffset) {
        // The press fixes the centre of the stick, and the direction is the drag divided by the
        // radius with y turned round, as screen y grows downwards. The result is read after
        // BeginFrame because direction() changes only there.
        input.PointerDown(kCentre);
        input.PointerMove(kCentre + screenOffset);
        input.BeginFrame();
        return input.direction();
    }

    // A radius of 80 pixels and a dead zone given as a fraction of it, so drags shorter than 8
    // pixels read as zero.
    Input input{JoystickSettings{80.0f, 0.1f}};
};

TEST_F(InputTest, DragGivesDeadZoneUpIsPositiveAndClamping) {
    struct Case {
        glm::vec2 screenOffset;
        glm::vec2 expected;
    };
    // A drag of (-5, 5) is 7.07 pixels long, under the 8 of the dead zone, which is measured on
    // the length and not per axis. 12 / 80 gives 0.15. (240, 320) is 400 long and is cut to length
    // 1 with its direction kept, giving (0.6, -0.8).
    const std::vector<Case> cases = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},      {{7.0f, 0.0f}, {0.0f, 0.0f}},    // inside the dead zone
        {{-5.0f, 5.0f}, {0.0f, 0.0f}},     {{12.0f, 0.0f}, {0.15f, 0.0f}},  // just outside: not rescaled
        {{40.0f, 0.0f}, {0.5f, 0.0f}},                                      // half the radius reads as half
        {{0.0f, -40.0f}, {0.0f, 0.5f}},                                     // finger up the screen: forward
        {{0.0f, 40.0f}, {0.0f, -0.5f}},    {{160.0f, 0.0f}, {1.0f, 0.0f}},  // clamped to length 1
        {{240.0f, 320.0f}, {0.6f, -0.8f}}, {{-48.0f, -64.0f}, {-0.6f, 0.8f}},  // exactly the radius
    };
    for (const auto& c : cases) {
        const glm::vec2 d = DragBy(c.screenOffset);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.screenOffset.x << "," << c.screenOffset.y;
        EXPECT_NEAR(d.y, c.expected.y, 1e-5f) << c.screenOffset.x << "," << c.screenOffset.y;
        EXPECT_LE(glm::length(d), 1.0f + 1e-6f);
        // Ends the press so that the next case begins with a press of its own at the centre.
        input.PointerUp();
    }
}

TEST_F(InputTest, PressSetsTheCentreAndFramesReportPositions) {
    input.PointerDown({100.0f, 700.0f});
    input.PointerMove({140.0f, 700.0f});
    input.BeginFrame();
    EXPECT_EQ(input.joystickCentre(), glm::vec2(100.0f, 700.0f));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(140.0f, 700.0f));
    EXPECT_NEAR(input.direction().x, 0.5f, 1e-6f);

    // Between frames the frame's view stays put.
    input.PointerMove({100.0f, 620.0f});
    EXPECT_NEAR(input.direction().x, 0.5f, 1e-6f);
    input.BeginFrame();
    // The finger is now 80 pixels above the centre, a full radius, and up the screen counts as
    // positive.
    EXPECT_NEAR(input.direction().y, 1.0f, 1e-6f);

    // Lifting and pressing elsewhere moves the stick there.
    input.PointerUp();
    input.PointerDown({900.0f, 100.0f});
    // The release and the new press both fall between two frames, yet the centre must still move.
    // The direction is zero because the finger has not left its new centre.
    input.BeginFrame();
    EXPECT_EQ(input.joystickCentre(), glm::vec2(900.0f, 100.0f));
    EXPECT_EQ(input.direction(), glm::vec2(0.0f));
}

TEST_F(InputTest, PressIsSeenByExactlyOneFrame) {
    struct Case {
        const char* name;
        int pressesBeforeFrame;
        bool releasedBeforeFrame;
        bool heldInFirstFrame;
    };
    const std::vector<Case> cases = {
        {"press", 1, false, true},
        {"press and release between frames", 1, true, false},
        {"two presses between frames", 2, false, true},
    };
    for (const auto& c : cases) {
        // A new Input for each case, with one frame run before the press, so the press has to be
        // noticed as a change in running input.
        Input fresh;
        fresh.BeginFrame();
        // Lifts the finger between presses but not after the last one; releasedBeforeFrame decides
        // about that.
        for (int i = 0; i < c.pressesBeforeFrame; ++i) {
            fresh.PointerDown({10.0f, 10.0f});
            if (i + 1 < c.pressesBeforeFrame)
                fresh.PointerUp();
        }
        if (c.releasedBeforeFrame)
            fresh.PointerUp();
        EXPECT_FALSE(fresh.pointerDownThisFrame()) << c.name << ": seen before its frame";

        int framesSeeingIt = 0;
        for (int frame = 0; frame < 4; ++frame) {
            fresh.BeginFrame();
            // Counted over four frames, so a press that is reported again later fails as well. Two
            // presses between frames merge into one report.
            framesSeeingIt += fresh.pointerDownThisFrame() ? 1 : 0;
            if (frame == 0) {
                EXPECT_TRUE(fresh.pointerDownThisFrame()) << c.name;
                // A press that was already released still reports as a press in its frame, but not
                // as held. Without this, quick taps at a low frame rate would be lost.
                EXPECT_EQ(fresh.pointerHeld(), c.heldInFirstFrame) << c.name;
            }
        }
        EXPECT_EQ(framesSeeingIt, 1) << c.name;
    }
}

TEST_F(InputTest, KeysSteerWhenNoPointerIsHeld) {
    struct Case {
        bool up, down, left, right;
        glm::vec2 expected;
    };
    const float diagonal = std::sqrt(0.5f);
    // Opposite keys cancel before the length is set to 1: up, down and left together give plain
    // left. Up and right give (0.707, 0.707), so moving diagonally is no faster than moving
    // straight.
    const std::vector<Case> cases = {
        {true, false, false, false, {0.0f, 1.0f}},  {false, true, false, false, {0.0f, -1.0f}},
        {false, false, true, false, {-1.0f, 0.0f}}, {true, false, false, true, {diagonal, diagonal}},
        {true, true, false, false, {0.0f, 0.0f}},   {true, true, true, false, {-1.0f, 0.0f}},
        {false, false, false, false, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        // Replaces the state of all four keys, so nothing carries over from the case before.
        input.SetKeys(c.up, c.down, c.left, c.right);
        input.BeginFrame();
        EXPECT_NEAR(input.direction().x, c.expected.x, 1e-6f) << c.up << c.down << c.left << c.right;
        EXPECT_NEAR(input.direction().y, c.expected.y, 1e-6f) << c.up << c.down << c.left << c.right;
    }

    // A dragging finger wins over the keys; after it lifts the keys steer again.
    input.SetKeys(true, false, false, false);
    EXPECT_NEAR(DragBy({40.0f, 0.0f}).x, 0.5f, 1e-6f);
    // The up key is still down, so a y of zero shows that the finger replaces the keys and is not
    // added to them.
    EXPECT_EQ(input.direction().y, 0.0f);
    input.PointerUp();
    input.BeginFrame();
    EXPECT_EQ(input.direction(), glm::vec2(0.0f, 1.0f));
}

TEST_F(InputTest, ScriptedHoldReleaseAndTapBehaveLikeAFinger) {
    // Takes a stick direction, not a screen position, and stands for a press plus a drag. (0.3,
    // 0.4) has length 0.5, clear of the dead zone, and comes back unchanged.
    input.Hold({0.3f, 0.4f});
    input.BeginFrame();
    EXPECT_TRUE(input.pointerDownThisFrame());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_NEAR(input.direction().x, 0.3f, 1e-5f);
    EXPECT_NEAR(input.direction().y, 0.4f, 1e-5f);

    // Changing the held direction is a drag, not a new press.
    input.Hold({0.0f, -2.0f});
    input.BeginFrame();
    EXPECT_FALSE(input.pointerDownThisFrame());
    EXPECT_NEAR(input.direction().y, -1.0f, 1e-6f);

    input.Release();
    input.BeginFrame();
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_EQ(input.direction(), glm::vec2(0.0f));

    // Press and release both happen before the next frame, so that frame sees the press but
    // nothing held, as with a quick real tap.
    input.Tap();
    input.BeginFrame();
    EXPECT_TRUE(input.pointerDownThisFrame());
    EXPECT_FALSE(input.pointerHeld());
    input.BeginFrame();
    EXPECT_FALSE(input.pointerDownThisFrame());
}

TEST_F(InputTest, ScriptedPressesGoToTheirPointAndDragFromThere) {
    // A real press elsewhere comes first, so the scripted press would show if it reused the last
    // finger position instead of the point set below.
    input.PointerDown({10.0f, 10.0f});
    input.PointerUp();
    input.SetScriptedPressPoint({640.0f, 540.0f});
    input.Hold({1.0f, 0.0f});
    input.BeginFrame();
    EXPECT_EQ(input.joystickCentre(), glm::vec2(640.0f, 540.0f));
    // Full deflection to the right puts the pointer one radius from the press point: 640 + 80 =
    // 720.
    EXPECT_EQ(input.pointerPosition(), glm::vec2(720.0f, 540.0f));
    EXPECT_NEAR(input.direction().x, 1.0f, 1e-6f);

    // A person's press still goes where the finger is.
    input.Release();
    // The scripted press point is still set at this time; it must affect scripted presses alone.
    input.PointerDown({100.0f, 200.0f});
    input.BeginFrame();
    EXPECT_EQ(input.joystickCentre(), glm::vec2(100.0f, 200.0f));
}

TEST_F(InputTest, InvalidSettingsAreRefusedAndTheOldOnesKept) {
    // The radius has to be above zero, since drags are divided by it, and the dead zone must be at
    // least 0 and below 1. At 1 the whole stick would read as zero.
    for (const JoystickSettings bad : {JoystickSettings{0.0f, 0.1f}, JoystickSettings{-5.0f, 0.1f},
                                       JoystickSettings{80.0f, 1.0f}, JoystickSettings{80.0f, -0.1f}}) {
        EXPECT_FALSE(input.SetSettings(bad)) << bad.radius << " " << bad.deadZone;
        EXPECT_EQ(input.settings().radius, 80.0f);
        EXPECT_EQ(input.settings().deadZone, 0.1f);
    }
    EXPECT_TRUE(input.SetSettings({40.0f, 0.0f}));
    // With the new radius of 40, a drag of 20 pixels gives 0.5; under the old radius it would give
    // 0.25.
    EXPECT_NEAR(DragBy({20.0f, 0.0f}).x, 0.5f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Device

TEST(DeviceTest, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme may be in any case but must stand at the very start and be followed by a host; a
    // user name alone is not a host. Spaces, line breaks, quotes and backticks are refused
    // anywhere, and a percent sign needs two hex digits after it.
    const std::vector<Case> cases = {
        {"https://example.com", true},
        {"http://example.com/terms?lang=en#top", true},
        {"HTTPS://Example.com/Privacy", true},
        {"https://user@host.example:8080/a%20b", true},
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nrm", false},
        {"https://example.com/\"q\"", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a%zz", false},
        {"https://example.com/a%2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.accepted) << '"' << c.url << '"';
    // The explicit length of 22 keeps the zero byte and the x behind it in the string. Without it
    // the text would end after 20 characters and be a valid address. The next check has no bad
    // character, so its 3020 characters must be refused for length alone.
    EXPECT_FALSE(IsWebAddress(std::string("https://example.com/\0x", 22)));
    // Appended, not "..." + std::string: GCC 12 misjudges the bounds of that in Release builds.
    EXPECT_FALSE(IsWebAddress(std::string("https://example.com/").append(3000, 'a')));
}

// The game's own pages open from the disk; no other file can be handed to the launcher.
TEST(DeviceTest, OnlyHtmlPagesOnTheDiskPassAsLocalPages) {
    // Accepted pages have an empty host, an absolute path and a file name ending in .html in any
    // case, with something before the dot. Escapes are judged by what they decode to, so %2e%2e
    // counts as a step up.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"file:///usr/share/isleforge/assets/web/terms.html", true},
        {"file:///home/a%20b/%C3%A9/privacy.HTML", true},
        {"FILE:///srv/web/community.html", true},
        {"file:///etc/passwd", false},
        {"file:///home/me/run.desktop", false},
        {"file:///srv/web/../../etc/x.html", false},
        {"file:///srv/web/%2e%2e/x.html", false},  // an escaped step is still a step
        {"file:///srv/./x.html", false},
        {"file://host/x.html", false},  // another machine's file
        {"file:///srv/x.html?open", false},
        {"file:///srv/x.html#top", false},
        {"file:///srv/a%0Ab.html", false},  // a line break hidden in an escape
        {"file:///srv/a b.html", false},
        {"file:///srv/a%2.html", false},
        {"file:///srv/.html", false},
        {"file:///srv/web/", false},
        {"https://example.com/terms.html", false},  // a web address, not a local page
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLocalPage(c.url), c.accepted) << '"' << c.url << '"';
    Device device;
    // OpenUrl takes local pages as well as web addresses, and only what it accepts enters the
    // record.
    EXPECT_TRUE(device.OpenUrl("file:///srv/web/terms.html"));
    EXPECT_FALSE(device.OpenUrl("file:///srv/web/terms.sh"));
    EXPECT_EQ(device.openedUrls(), std::vector<std::string>{"file:///srv/web/terms.html"});
}

TEST(DeviceTest, RecorderKeepsAcceptedAddressesAndRefusesOthers) {
    Device device("fixed-id");
    EXPECT_EQ(device.UniqueId(), "fixed-id");
    EXPECT_TRUE(device.OpenUrl("https://example.com/terms"));
    EXPECT_FALSE(device.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(device.OpenUrl("xdg-open; rm -rf ~"));
    EXPECT_TRUE(device.OpenUrl("http://example.com/privacy"));
    EXPECT_EQ(device.openedUrls(),
              (std::vector<std::string>{"https://example.com/terms", "http://example.com/privacy"}));
}

TEST(DeviceTest, DesktopDeviceRefusesNonWebAddressesWithoutStartingAnything) {
    TempFolder folder;
    // The second path names a file that does not exist, which keeps the test independent of the
    // machine's own id.
    DesktopDevice device(folder.path(), folder.path() / "no-machine-id");
    EXPECT_FALSE(device.OpenUrl("file:///etc/passwd"));
    // The error text has to name the refused address, so that a log shows which link was at fault.
    EXPECT_NE(device.lastError().find("file:///etc/passwd"), std::string::npos) << device.lastError();
    EXPECT_TRUE(device.openedUrls().empty());
}

TEST(DeviceTest, SettingsAreKeptAndBadValuesRefused) {
    Device device;
    EXPECT_TRUE(device.SetTargetFrameRate(60));
    // A refused value must leave the previous one in place, which is why 60 is read back after
    // both attempts.
    EXPECT_FALSE(device.SetTargetFrameRate(0));
    EXPECT_FALSE(device.SetTargetFrameRate(-5));
    EXPECT_EQ(device.targetFrameRate(), 60);
    // The default has to pass the same check as any other value, so that a game can always return
    // to it.
    EXPECT_TRUE(device.SetTargetFrameRate(Device::kDefaultFrameRate));
    EXPECT_EQ(device.targetFrameRate(), Device::kDefaultFrameRate);

    // Zero is valid here, unlike for the frame rate. The largest allowed count is kMaxVSyncCount
    // itself.
    EXPECT_TRUE(device.SetVSyncCount(0));
    EXPECT_FALSE(device.SetVSyncCount(-1));
    EXPECT_FALSE(device.SetVSyncCount(Device::kMaxVSyncCount + 1));
    EXPECT_EQ(device.vSyncCount(), 0);

    device.SetMultiTouchEnabled(false);
    device.SetRunInBackground(true);
    EXPECT_FALSE(device.multiTouchEnabled());
    EXPECT_TRUE(device.runInBackground());
}

TEST(DeviceTest, PauseIsRaisedOncePerChange) {
    Device device;
    std::vector<bool> seen;
    const Subscription subscription =
        device.pauseChanged.Subscribe([&](bool paused) { seen.push_back(paused); });
    device.NotifyPause(true);
    // The same state reported twice raises nothing the second time, so listeners see one true and
    // one false for four notices. The first true is raised because a new device is not paused.
    device.NotifyPause(true);
    EXPECT_TRUE(device.paused());
    device.NotifyPause(false);
    device.NotifyPause(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(DeviceTest, DesktopUniqueIdPrefersMachineIdThenAKeptOne) {
    TempFolder folder;
    const auto machineId = folder.path() / "machine-id";
    const auto saveDir = folder.path() / "save";

    WriteFile(machineId, "0123456789abcdef0123456789abcdef\n");
    // The newline that ends the file must not become part of the id.
    EXPECT_EQ(DesktopDevice(saveDir, machineId).UniqueId(), "0123456789abcdef0123456789abcdef");

    // Unusable machine ids fall back to one generated once and kept in the save folder.
    for (const char* unusable : {"uninitialized\n", "", "12 34"}) {
        // Removes the id kept by the previous case; otherwise it would be found again and this
        // case would generate nothing.
        std::filesystem::remove_all(saveDir);
        WriteFile(machineId, unusable);
        const std::string first = DesktopDevice(saveDir, machineId).UniqueId();
        EXPECT_EQ(first.size(), 36u) << unusable;
        // A second device object can know the first id only from the file, so equality here proves
        // that it was saved and read back.
        EXPECT_EQ(DesktopDevice(saveDir, machineId).UniqueId(), first) << unusable;
        EXPECT_EQ(ReadLines(saveDir / DesktopDevice::kIdFileName), std::vector<std::string>{first});
    }

    // No machine id and no writable save folder: still an id.
    WriteFile(folder.path() / "a-file", "x");
    // The save folder would have to lie inside a regular file, so it cannot be created whatever
    // rights the test runs with. A folder without write permission would not stop a privileged
    // user.
    const DesktopDevice lost(folder.path() / "a-file" / "save", folder.path() / "missing");
    EXPECT_EQ(lost.UniqueId().size(), 36u);
}

// ---------------------------------------------------------------------------------------------
// Haptics

TEST(HapticsTest, RecorderKeepsPatternsInOrderAndNamesThem) {
    HapticsRecorder haptics;
    const std::vector<HapticPattern> sequence = {HapticPattern::Selection, HapticPattern::Success,
                                                 HapticPattern::Selection, HapticPattern::MediumImpact};
    for (const auto p : sequence)
        haptics.Play(p);
    EXPECT_EQ(haptics.played(), sequence);
    EXPECT_EQ(haptics.Count(HapticPattern::Selection), 2u);
    // A pattern that was never played counts as zero.
    EXPECT_EQ(haptics.Count(HapticPattern::Failure), 0u);

    std::set<std::string_view> names;
    for (const auto p : {HapticPattern::Selection, HapticPattern::Success, HapticPattern::Warning,
                         HapticPattern::Failure, HapticPattern::MediumImpact}) {
        names.insert(HapticPatternName(p));
    }
    // The names go into a set, so five entries mean that no two patterns share a name.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(HapticPatternName(HapticPattern::MediumImpact), "MediumImpact");
}

// ---------------------------------------------------------------------------------------------
// Analytics

void ReportSome(Analytics& analytics) {
    // Five events, with and without a value. The tests below check them by position, so adding or
    // reordering events here means changing their indices and counts.
    analytics.MainMenuLoaded();
    analytics.DesignEvent("unlocked_Store", 1.0f);
    analytics.DesignEvent("started_chapter1_2");
    analytics.DesignEvent("ratio", 0.1f);
    analytics.GameplayStarted();
}

TEST(AnalyticsTest, RecorderKeepsEveryEventInOrder) {
    AnalyticsRecorder recorder;
    ReportSome(recorder);
    // An event without a value holds nullopt, which is different from a value of 0.
    const std::vector<AnalyticsEvent> expected = {
        {AnalyticsEventKind::MainMenuLoaded, "", std::nullopt},
        {AnalyticsEventKind::Design, "unlocked_Store", 1.0f},
        {AnalyticsEventKind::Design, "started_chapter1_2", std::nullopt},
        {AnalyticsEventKind::Design, "ratio", 0.1f},
        {AnalyticsEventKind::GameplayStarted, "", std::nullopt},
    };
    EXPECT_EQ(recorder.events(), expected);
}

TEST(AnalyticsTest, FileGetsOneParseableJsonLinePerEvent) {
    TempFolder folder;
    // The "save" folder does not exist yet, so opening the file includes creating its folder.
    const auto file = folder.path() / "save" / FileAnalytics::kFileName;
    double now = 12.5;
    {
        // The clock reads the variable through a reference, so the test moves time by assigning to
        // it. The surrounding block ends the first session before the second one opens the same
        // file.
        FileAnalytics analytics(file, [&] { return now; });
        ASSERT_TRUE(analytics.fileOpen()) << analytics.error();
        ReportSome(analytics);
        EXPECT_EQ(analytics.events().size(), 5u);
    }
    {
        // A new session appends rather than starting over.
        now = 20.0;
        FileAnalytics analytics(file, [&] { return now; });
        analytics.DesignEvent("win_chapter1_2", 0.0f);
    }

    const std::vector<std::string> lines = ReadLines(file);
    // Five events from the first session and one from the second; a file that was started over
    // would hold one line.
    ASSERT_EQ(lines.size(), 6u);
    // Compared as text and not as parsed JSON, which also fixes the order of the keys and the
    // short form of whole numbers, 1 rather than 1.0.
    EXPECT_EQ(lines[1], R"({"t":12.5,"event":"design","name":"unlocked_Store","value":1})");
    std::vector<nlohmann::json> parsed;
    for (const auto& line : lines) {
        ASSERT_TRUE(nlohmann::json::accept(line)) << line;
        parsed.push_back(nlohmann::json::parse(line));
    }
    // An event without a name or value leaves those keys out entirely instead of writing empty
    // ones.
    EXPECT_EQ(parsed[0], nlohmann::json::parse(R"({"t":12.5,"event":"main_menu_loaded"})"));
    EXPECT_EQ(parsed[2], nlohmann::json::parse(R"({"t":12.5,"event":"design","name":"started_chapter1_2"})"));
    // The float 0.1 widened to double is 0.10000000149011612, so a plain conversion would print a
    // long tail. Comparing the text makes sure the short form is written.
    EXPECT_EQ(lines[3], R"({"t":12.5,"event":"design","name":"ratio","value":0.1})");
    EXPECT_EQ(parsed[4]["event"], "gameplay_started");
    // A value of 0 must still be written, unlike a value that was not given. The comparison is on
    // parsed JSON, where 20 and 20.0 are equal.
    EXPECT_EQ(parsed[5],
              nlohmann::json::parse(R"({"t":20.0,"event":"design","name":"win_chapter1_2","value":0})"));
}

TEST(AnalyticsTest, UnopenableFileKeepsRecordingInMemory) {
    TempFolder folder;
    WriteFile(folder.path() / "a-file", "x");
    // The path runs through a regular file and cannot be opened. Analytics must then carry on
    // without throwing and keep its events in memory.
    FileAnalytics analytics(folder.path() / "a-file" / FileAnalytics::kFileName, [] { return 0.0; });
    EXPECT_FALSE(analytics.fileOpen());
    EXPECT_NE(analytics.error().find("a-file"), std::string::npos) << analytics.error();
    ReportSome(analytics);
    EXPECT_EQ(analytics.events().size(), 5u);
}

TEST(AnalyticsTest, OddNamesAndValuesStillGiveValidLines) {
    // Covers what JSON text cannot hold directly: quotes, backslashes and line breaks, a byte that
    // is not valid UTF-8, and NaN, for which JSON has no number. The literal after \xff is split
    // in two because the "b" that follows is a hex digit and would be read as part of the escape.
    const std::vector<AnalyticsEvent> events = {
        {AnalyticsEventKind::Design, "quote\"and\\slash\nnewline", 2.5f},
        {AnalyticsEventKind::Design,
         std::string("bad\xff"
                     "byte"),
         1.0f},
        {AnalyticsEventKind::Design, "huge", 3.0e30f},
        {AnalyticsEventKind::Design, "nan", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& event : events) {
        const std::string line = FileAnalytics::FormatLine(1.0, event);
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        // The file format is one event per line, so a line break inside a name has to be escaped
        // or it would split the record.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // Reading the name back shows that escaping loses nothing. The name with the invalid byte
    // could not pass this check, as JSON cannot carry that byte unchanged.
    EXPECT_EQ(nlohmann::json::parse(FileAnalytics::FormatLine(1.0, events[0]))["name"], events[0].name);
}

}  // namespace
}  // namespace platform
