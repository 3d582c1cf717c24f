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
    // False once the player closed the window with its close button. With `reload`, a button
    // sets it to ask for the game to be loaded again from its save with the designer files as
    // they are now (what F5 does).
    static bool Draw(platform::Engine& engine, const FrameStats& stats, bool* reload = nullptr);
};

}  // namespace app
