#include "app/AssetsFolder.h"

#include <cstdlib>
#include <system_error>

namespace app {

namespace {

bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code code;
    return !dir.empty() && std::filesystem::is_regular_file(dir / kAssetsMarkerFile, code);
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code code;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, code);
}

}  // namespace

AssetsSearch AssetsSearch::ForThisProgram() {
    AssetsSearch search;
    std::error_code code;
    if (const char* named = std::getenv("ISLEFORGE_ASSETS"); named != nullptr && *named != '\0') {
        // Made absolute, so --version says which folder a relative name meant.
        const std::filesystem::path absolute = std::filesystem::absolute(named, code);
        search.override = code ? std::filesystem::path(named) : absolute.lexically_normal();
    }
    // Symbolic links are followed: a link in ~/bin to an installed program finds the install.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    if (!code) search.programDir = program.parent_path();
    search.installedRelative = ISLEFORGE_INSTALLED_ASSETS_RELATIVE;
    search.installedDir = ISLEFORGE_INSTALLED_ASSETS_DIR;
    search.buildDir = ISLEFORGE_BUILD_DIR;
    search.sourceAssetsDir = ISLEFORGE_SOURCE_ASSETS_DIR;
    return search;
}

std::optional<AssetsFolder> FindAssets(const AssetsSearch& search, std::string& error) {
    if (search.override) {
        // A folder asked for by name is never swapped for another without a word.
        if (HoldsAssets(*search.override)) return AssetsFolder{*search.override, "from ISLEFORGE_ASSETS"};
        error =
            "ISLEFORGE_ASSETS names " + search.override->string() + ", which holds no " + kAssetsMarkerFile;
        return std::nullopt;
    }
    std::vector<AssetsFolder> places;
    if (!search.programDir.empty()) {
        places.push_back({search.programDir / "assets", "next to the program"});
        if (!search.installedRelative.empty())
            places.push_back(
                {(search.programDir / search.installedRelative).lexically_normal(), "installed"});
    }
    // A program in its build folder plays the data of the code it was built from, even when an
    // older version of the game is installed too.
    if (SameFolder(search.programDir, search.buildDir))
        places.push_back({search.sourceAssetsDir, "of the source tree"});
    if (!search.installedDir.empty()) places.push_back({search.installedDir, "in the install prefix"});
    for (const AssetsFolder& place : places)
        if (HoldsAssets(place.dir)) return place;

    error = "cannot find the game's data (a folder with " + std::string(kAssetsMarkerFile) + "); looked in";
    if (places.empty()) error += " no folder: the program cannot tell where it is";
    const char* separator = " ";
    for (const AssetsFolder& place : places) {
        error += separator + place.dir.string();
        separator = ", ";
    }
    error += "; set ISLEFORGE_ASSETS to the assets folder";
    return std::nullopt;
}

}  // namespace app
