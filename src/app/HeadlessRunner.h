#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace app {

struct HeadlessResult {
    double simulatedSeconds = 0.0;
    double wallSeconds = 0.0;
    std::uint64_t frames = 0;
};

// Simulates `seconds` of game time in frames of 1/60 s, as fast as the machine allows.
HeadlessResult RunHeadless(platform::Engine& engine, double seconds);

// "simulated 60.0 s in 0.012 s (3600 frames, 5000× real time)"
std::string DescribeRun(const HeadlessResult& result);

}  // namespace app
