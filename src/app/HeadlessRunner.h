#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Engine;
}

namespace app {

struct HeadlessResult {
    double simulatedSeconds = 0.0;
    double wallSeconds = 0.0;
    std::uint64_t frames = 0;
    bool stoppedEarly = false;  // `stop` said so before the seconds were up
};

// Simulates `seconds` of game time in frames of 1/60 s, as fast as the machine allows. `stop`,
// when given, is asked after every frame and ends the run at once when it says so.
HeadlessResult RunHeadless(platform::Engine& engine, double seconds, const std::function<bool()>& stop = {});

// "simulated 60.0 s in 0.012 s (3600 frames, 5000× real time)"
std::string DescribeRun(const HeadlessResult& result);

}  // namespace app
