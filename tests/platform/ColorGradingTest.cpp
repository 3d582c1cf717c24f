/*
 * Checks that a colour lookup table reproduces a grade for colours between its steps.
 */
#include <gtest/gtest.h>

#include "platform/ColorGrading.h"

namespace {

TEST(ColorLookupTableTest, AppliesTheGradeBetweenItsSteps) {
    // Rotating the channels is linear, so blending between the 8 steps loses almost nothing.
    const auto table =
        platform::ColorLookupTable::Make(8, [](const glm::vec3& c) { return glm::vec3(c.g, c.b, c.r); });
    ASSERT_TRUE(table->valid());
    const glm::vec3 graded = table->Apply({0.3f, 0.55f, 0.9f});
    EXPECT_NEAR(graded.r, 0.55f, 0.01f);
    EXPECT_NEAR(graded.g, 0.9f, 0.01f);
    EXPECT_NEAR(graded.b, 0.3f, 0.01f);
    EXPECT_EQ(platform::ColorLookupTable{}.Apply({0.2f, 0.4f, 0.6f}), glm::vec3(0.2f, 0.4f, 0.6f))
        << "an empty table leaves the colour";
}

}  // namespace
