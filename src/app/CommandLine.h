#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Services.h"

namespace platform {
class Engine;
}

namespace app {

// Names the default save folder and starts every line the program writes to stderr.
inline constexpr std::string_view kAppName = "isleforge";

struct RunOptions {
    bool headless = false;
    double seconds = 60.0;
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> saveDir;  // default: the XDG data folder
    std::string scene;
    std::string arenaFile;  // the arena's setup instead of assets/arena.json
    // Channels without payload raised one second into the scene: a way to look at an overlay
    // (the battle map) without walking there.
    std::vector<std::string> raise;
    std::string record;  // the recording to write, or empty
    std::string replay;  // the recording to play back instead of a run, or empty
    // The UTC time that names a damaged save's copies ("20261225T105300Z") instead of the wall
    // clock: a recorded run and its replay name them alike.
    std::string utcStamp;
};

// The automatic player and the report of its game (headless runs).
struct PlayOptions {
    bool autoplay = false;
    std::string report;     // JSON
    std::string reportSvg;  // chart
    bool wantsReport() const { return !report.empty() || !reportSvg.empty(); }
};

// The exit code of a run in which the island could not be saved at least once: progress may be
// lost, and a script driving the game must not take the run for a good one.
inline constexpr int kSaveFailedExitCode = 3;

// The command line of the isleforge program. Returns the process exit code:
// 0 on success, 1 when the run or the save folder failed, 2 for a usage error,
// kSaveFailedExitCode when a save could not be written, 128 + N when the run was stopped by
// signal N (TERM, INT, HUP or QUIT; it saved on the way out).
int Main(int argc, char** argv, std::ostream& out, std::ostream& err);

// The version of this build, as --version prints it and a recording keeps it.
std::string_view BuildVersion();

// Registers the game's content and loads the run's first scene (the arena file and the raised
// channels included): 0, or the exit code of the failure, said on `err`.
int PrepareRun(platform::Engine& engine, const RunOptions& options, std::ostream& err);

// A headless run of the game on `services` (whose store holds the save), as Main runs it.
int RunHeadlessGame(platform::Services services, const RunOptions& options, const PlayOptions& play,
                    std::ostream& out, std::ostream& err);

}  // namespace app
