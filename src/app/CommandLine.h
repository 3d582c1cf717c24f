#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace app {

// Names the default save folder and starts every line the program writes to stderr.
inline constexpr std::string_view kAppName = "isleforge";

struct RunOptions {
    bool headless = false;
    double seconds = 60.0;
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> saveDir;  // default: the XDG data folder
    std::string scene;
};

// The command line of the isleforge program. Returns the process exit code:
// 0 on success, 1 when the run or the save folder failed, 2 for a usage error.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
