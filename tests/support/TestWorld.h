#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"

namespace testing_support {

// A headless engine driven by simulated frames of 1/60 s.
class TestWorld : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    platform::Engine engine;

    void RunFrames(int frames, double step = kFrame) {
        for (int i = 0; i < frames; ++i) engine.Tick(step);
    }
    // Runs whole frames until at least `seconds` of game time have passed.
    void RunSeconds(double seconds, double step = kFrame) {
        const double end = engine.time().time + seconds - platform::kTimeEpsilon;
        while (engine.time().time < end) engine.Tick(step);
    }
};

}  // namespace testing_support
