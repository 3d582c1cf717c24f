#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

namespace stack_testing {

// Positions after flights and tweens carry float error; a failure prints both points.
inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected,
                                       float tolerance = 1e-4f) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

}  // namespace stack_testing
