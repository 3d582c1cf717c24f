/*
 * Checks a screenshot's target path and writes the picture through a temporary neighbour. WritePng
 * runs CheckTarget again itself, because the folder may have changed since an earlier check.
 */
#include "app/Screenshot.h"

#include <stb/stb_image_write.h>

#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::string Screenshot::CheckTarget(const fs::path& file) {
    std::error_code ec;
    if (file.empty()) return "no file name given";
    if (fs::is_directory(file, ec)) return file.string() + " is a folder";
    // A bare file name has an empty parent path, which would not pass as a folder; it means the
    // current one.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    return {};
}

bool Screenshot::WritePng(const fs::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgb,
                          std::string& error) {
    // The product is taken in size_t so that a large picture cannot overflow int; 4 by 2 pixels
    // need 24 bytes.
    if (size.x <= 0 || size.y <= 0 ||
        rgb.size() != static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 3) {
        error = "no picture to write";
        return false;
    }
    if (const std::string problem = CheckTarget(file); !problem.empty()) {
        error = problem;
        return false;
    }
    // Written beside the target and moved over it, so a failed write leaves no half a picture.
    const fs::path partial = fs::path(file.string() + ".partial");
    if (!stbi_write_png(partial.c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
        std::error_code ec;
        fs::remove(partial, ec);
        error = "cannot write " + file.string();
        return false;
    }
    std::error_code ec;
    fs::rename(partial, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        // This call overwrites `ec`, so the message has to be built before it.
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace app
