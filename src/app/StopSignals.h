#pragma once

#include <csignal>

namespace app {

// TERM, INT, HUP and QUIT end a run the way closing the window does: the frame loop sees the
// request after its frame, the scene ends and the game saves. Without this a terminal closing
// (HUP), Ctrl-\ (QUIT) or a plain `kill` would end the process mid-game and lose everything since
// the last save point.
//
// Only the first stop asks politely: a second one of any of them (the player pressing Ctrl-C
// again at a game that hangs in its start-up or its final save) ends the process at once, unsaved.
//
// One object per run: it installs the handlers and puts the earlier ones back when it goes, after
// the scene's final save. A signal that was ignored when the run began (INT and QUIT of a
// background job, HUP under nohup) stays ignored.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the run to stop, or 0.
    static int Received();
    // The run's exit code after a stop by `signal`: 128 + its number, as a shell reports it, so a
    // script can tell a run cut short from one that ran its full length. The game saved all the same.
    static int ExitCode(int signal) { return 128 + signal; }
    // "SIGTERM"
    static const char* Name(int signal);

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

private:
    struct sigaction previous_[sizeof kSignals / sizeof kSignals[0]];
    bool installed_[sizeof kSignals / sizeof kSignals[0]] = {};
};

}  // namespace app
