#pragma once

#include <cstddef>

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
    // `actions` false (a replay): it shows, and takes no action on the game.
    static bool Draw(platform::Engine& engine, const FrameStats& stats, bool* reload = nullptr,
                     bool actions = true);
    // The console's battle shortcut: a battle on island `island` (from 0) of the current chapter,
    // beaten or not. False when there is no such island or a battle is on. A running recording
    // hears of it.
    static bool StartBattle(std::size_t island);
};

}  // namespace app
