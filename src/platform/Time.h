#pragma once

#include <cstdint>

namespace platform {

enum class Clock { Game, Real };

// The clocks of the current frame. Game time is scaled by timeScale, real time is not.
struct FrameTime {
    double time = 0.0;               // game clock
    double realTime = 0.0;           // unscaled clock
    double deltaTime = 0.0;          // game seconds of this frame
    double unscaledDeltaTime = 0.0;  // real seconds of this frame
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;  // the physics step
    // The game time the physics steps have reached: at most one step behind `time`. What is drawn
    // between two steps is blended by (time - fixedTime) / fixedDeltaTime.
    double fixedTime = 0.0;
    std::uint64_t frameCount = 0;

    double Now(Clock clock) const { return clock == Clock::Game ? time : realTime; }
};

// A wait of t seconds ends on the first frame whose elapsed time reaches t, allowing for the
// rounding of summed frame steps (twelve frames of 1/60 s make 0.2 s).
inline constexpr double kTimeEpsilon = 1e-6;
inline bool Elapsed(double start, double duration, double now) {
    return now - start >= duration - kTimeEpsilon;
}

}  // namespace platform
