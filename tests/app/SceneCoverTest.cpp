#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/SceneCover.h"

namespace {

using app::SceneCover;

struct CoverCase {
    const char* name;
    std::vector<SceneCover::Disc> discs;
    std::vector<SceneCover::Box> boxes;
    glm::vec2 points;
    glm::ivec2 pixels;
    int begin;
    int end;
};

void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.name;
}

class SceneCoverTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(SceneCoverTest, OpenColumns) {
    const CoverCase& c = GetParam();
    SceneCover cover;
    for (const auto& d : c.discs)
        cover.AddDisc(d.centre, d.radius);
    for (const auto& b : c.boxes)
        cover.AddBox(b.min, b.max, b.rounding, b.inset);
    const SceneCover::Columns open = cover.OpenColumns(c.points, c.pixels);
    if (c.begin >= c.end) {
        EXPECT_TRUE(open.empty()) << open.begin << ".." << open.end;
    } else {
        EXPECT_EQ(open.begin, c.begin);
        EXPECT_EQ(open.end, c.end);
    }
}

// A 100 x 60 window. A disc of radius 50 centred on the left edge's middle holds a column's
// pixel centres (y 0.5 to 59.5) while x^2 + 29.5^2 < 50^2, x < 40.37: columns 0..39.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SceneCoverTest,
    ::testing::Values(
        CoverCase{"Nothing", {}, {}, {100, 60}, {100, 60}, 0, 100},
        CoverCase{"DiscOnTheLeftEdge", {{{0, 30}, 50}}, {}, {100, 60}, {100, 60}, 40, 100},
        CoverCase{"DiscsFromBothSides", {{{0, 30}, 50}, {{100, 30}, 50}}, {}, {100, 60}, {100, 60}, 40, 60},
        // The same window drawn at twice the pixels: the answer comes in pixels.
        CoverCase{"TwicePixels", {{{0, 30}, 50}}, {}, {100, 60}, {200, 120}, 80, 200},
        // Two discs stacked on the edge that do not meet leave a gap: nothing is hidden whole.
        CoverCase{"GapBetween", {{{0, 10}, 20}, {{0, 50}, 9}}, {}, {100, 60}, {100, 60}, 0, 100},
        // Overlapping, they hide the columns where both reach.
        CoverCase{"Stacked", {{{0, 10}, 25}, {{0, 45}, 25}}, {}, {100, 60}, {100, 60}, 18, 100},
        // A box over the whole window, its fringe on the pixel centres of the edges: all hidden.
        CoverCase{"WholeBox", {}, {{{0, 0}, {100, 60}, 0, 0.5f}}, {100, 60}, {100, 60}, 0, 0},
        // Rounded corners leave the columns under them open, unless something else covers them.
        CoverCase{"RoundedBox", {}, {{{0, 0}, {100, 60}, 8, 0.5f}}, {100, 60}, {100, 60}, 0, 100},
        CoverCase{"RoundedBoxCornersCovered",
                  {{{0, 0}, 12}, {{0, 60}, 12}, {{100, 0}, 12}, {{100, 60}, 12}},
                  {{{0, 0}, {100, 60}, 8, 0.5f}},
                  {100, 60},
                  {100, 60},
                  0,
                  0},
        // A box short of the bottom hides nothing.
        CoverCase{"ShortBox", {}, {{{0, 0}, {40, 59}, 0, 0.5f}}, {100, 60}, {100, 60}, 0, 100},
        CoverCase{"LeftBox", {}, {{{-10, -10}, {40, 70}, 0, 0.5f}}, {100, 60}, {100, 60}, 40, 100}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

}  // namespace
