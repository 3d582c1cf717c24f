/*
 * Steps the engine through a fixed number of equal frames without waiting between them, then
 * reports how long that took. Simulated time and frames are differences from the engine's clock at
 * the start, so an engine that has already run can be passed in.
 */
#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>

#include "platform/Engine.h"

namespace app {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
}

HeadlessResult RunHeadless(platform::Engine& engine, double seconds, const std::function<bool()>& stop) {
    HeadlessResult result;
    const auto wallStart = std::chrono::steady_clock::now();
    const double start = engine.time().time;
    const std::uint64_t firstFrame = engine.time().frameCount;
    // Whole frames until the simulated time is reached; the frame count decides, so a run of
    // N seconds always has the same number of frames.
    const auto frames = static_cast<std::uint64_t>(seconds / kFrameSeconds + 0.5);
    // The half added above rounds to the nearest frame: 0.51 s is 30.6 frames, so 31 run.
    for (std::uint64_t i = 0; i < frames; ++i) {
        engine.Tick(kFrameSeconds);
        // An empty std::function tests false and is not called.
        if (stop && stop()) {
            result.stoppedEarly = true;
            break;
        }
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.simulatedSeconds = engine.time().time - start;
    result.frames = engine.time().frameCount - firstFrame;
    return result;
}

std::string DescribeRun(const HeadlessResult& result) {
    // A wall time of zero gives a factor of 0 instead of a division by zero.
    const double factor = result.wallSeconds > 0.0 ? result.simulatedSeconds / result.wallSeconds : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "simulated %.1f s in %.3f s (%llu frames, %.0f\u00d7 real time)",
                  result.simulatedSeconds, result.wallSeconds, static_cast<unsigned long long>(result.frames),
                  factor);
    return line;
}

}  // namespace app
