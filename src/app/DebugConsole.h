#pragma once

namespace platform {
class Engine;
}

namespace app {

class FrameStats;

// The debug console's window: the analytics events and haptic pulses of the run, newest first,
// and the frame times with a graph of the latest frames.
class DebugConsole {
public:
    // False once the player closed the window with its close button.
    static bool Draw(platform::Engine& engine, const FrameStats& stats);
};

}  // namespace app
