#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace app {

// The last frame of a run as a PNG file.
class Screenshot {
public:
    // A clear reason when a screenshot could never be written there (no such folder, a folder
    // in the way), checked before a run spends its seconds; empty when it looks writable.
    static std::string CheckTarget(const std::filesystem::path& file);

    // Writes RGB rows, top row first. False, with the reason in `error`, when the file cannot
    // be written.
    static bool WritePng(const std::filesystem::path& file, glm::ivec2 size,
                         const std::vector<std::uint8_t>& rgb, std::string& error);
};

}  // namespace app
