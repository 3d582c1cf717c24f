#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Where the program looks for its designer files, in this order: the folder a developer names
// in ISLEFORGE_ASSETS, assets/ next to the program (a build copied elsewhere with its data),
// ../share/isleforge/assets beside the program's bin/ (an installed build, wherever its prefix
// was moved), the source tree's assets/ for a program still in the build folder it was built
// in, and last the install prefix the build was configured for.
struct AssetsSearch {
    std::optional<std::filesystem::path> override;  // named on purpose: the only place looked at
    std::filesystem::path programDir;               // empty when the program cannot tell
    std::filesystem::path installedRelative;        // from the program's folder
    std::filesystem::path installedDir;
    std::filesystem::path buildDir;
    std::filesystem::path sourceAssetsDir;

    // This program: its environment, the folder of its executable and what the build knew.
    static AssetsSearch ForThisProgram();
};

struct AssetsFolder {
    std::filesystem::path dir;
    std::string why;  // "next to the program", ...
};

// The first folder that holds the designer files, or none with `error` saying where it looked.
std::optional<AssetsFolder> FindAssets(const AssetsSearch& search, std::string& error);

// The file that tells a folder of designer files from any other folder.
inline constexpr const char* kAssetsMarkerFile = "settings.json";

}  // namespace app
