#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stack/GridController.h"

namespace {

// Spacings far apart, so each offset component shows which spacing it came from.
constexpr float sx = 1.0f;
constexpr float sy = 10.0f;
constexpr float sz = 100.0f;

struct SlotCase {
    glm::vec2 groundSize;
    QueueDirection direction;
    int index;
    glm::vec3 offset;
};

class GridLayout : public ::testing::TestWithParam<SlotCase> {};

TEST_P(GridLayout, PlacesTheSlot) {
    const SlotCase& c = GetParam();
    GridController grid;
    grid.direction = c.direction;
    grid.space = glm::vec3(sx, sy, sz);
    grid.groundSize = c.groundSize;
    const glm::vec3 offset = grid.GetPosition(c.index);
    EXPECT_FLOAT_EQ(offset.x, c.offset.x);
    EXPECT_FLOAT_EQ(offset.y, c.offset.y);
    EXPECT_FLOAT_EQ(offset.z, c.offset.z);
}

constexpr glm::vec2 kColumn{1.0f, 1.0f};
constexpr glm::vec2 kTwoByThree{2.0f, 3.0f};

INSTANTIATE_TEST_SUITE_P(Slots, GridLayout,
                         ::testing::Values(
                             // One slot per layer: a plain column along the queue axis.
                             SlotCase{kColumn, QueueDirection::Y, 0, {0, 0, 0}},
                             SlotCase{kColumn, QueueDirection::Y, 1, {0, sy, 0}},
                             SlotCase{kColumn, QueueDirection::Y, 7, {0, 7 * sy, 0}},
                             // Two columns, three rows: a layer of six, then the next layer.
                             SlotCase{kTwoByThree, QueueDirection::Y, 0, {0, 0, 0}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 1, {0, 0, sz}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 2, {sx, 0, 0}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 3, {sx, 0, sz}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 4, {2 * sx, 0, 0}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 5, {2 * sx, 0, sz}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 6, {0, sy, 0}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 7, {0, sy, sz}},
                             SlotCase{kTwoByThree, QueueDirection::Y, 15, {sx, 2 * sy, sz}},
                             // Layers along x: rows go up.
                             SlotCase{kTwoByThree, QueueDirection::X, 2, {0, sx, 0}},
                             SlotCase{kTwoByThree, QueueDirection::X, 6, {sy, 0, 0}},
                             SlotCase{kTwoByThree, QueueDirection::X, 7, {sy, 0, sz}},
                             // Layers along z: columns go up.
                             SlotCase{kTwoByThree, QueueDirection::Z, 1, {0, sz, 0}},
                             SlotCase{kTwoByThree, QueueDirection::Z, 6, {0, 0, sy}},
                             SlotCase{kTwoByThree, QueueDirection::Z, 3, {sx, sz, 0}}));

TEST(GridLayoutCheck, ReportsWhatDesignersGotWrongAndStillPlacesSlots) {
    struct Case {
        glm::vec2 groundSize;
        int direction;
        const char* field;  // the field the report names; empty when the layout is fine
    };
    const Case cases[] = {
        {{2, 3}, 2, ""},
        {{0, 3}, 0, "groundSize"},
        {{2, 0.5f}, 0, "groundSize"},
        {{1.5f, 2}, 0, "groundSize"},
        {{2, 3}, 3, "direction"},
        {{2, 3}, -1, "direction"},
        // Sizes with no int value: the layout must not convert them as they stand.
        {{3e9f, 2}, 0, ""},
        {{2, std::nanf("")}, 0, "groundSize"},
    };
    for (const Case& c : cases) {
        GridController grid;
        grid.groundSize = c.groundSize;
        grid.direction = static_cast<QueueDirection>(c.direction);
        const std::string report = grid.Check();
        SCOPED_TRACE(report);
        if (*c.field == '\0') {
            EXPECT_TRUE(report.empty());
        } else {
            EXPECT_EQ(report.rfind(c.field, 0), 0u);
        }
        // Run time stays silent: no division by zero, no error.
        for (int i = 0; i < 8; ++i)
            (void)grid.GetPosition(i);
    }

    GridController wide;
    wide.groundSize = glm::vec2(3e9f, 2.0f);
    EXPECT_EQ(wide.GetCord(5), (GridCord{0, 0, 5}));
}

}  // namespace
