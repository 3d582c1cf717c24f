#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace content {

// What is wrong with a designer file: which file, which field, and why. The program refuses to
// start on bad content and prints this.
struct ContentError {
    std::string file;
    std::string field;
    std::string reason;

    std::string Describe() const;
};

// The folder of the designer files: assets/ of the source tree unless the program has found
// another with UseAssetsDir (an installed or moved build). Set once at start, before any engine.
std::filesystem::path AssetsDir();
void UseAssetsDir(std::filesystem::path dir);

// Reads and parses assets/<name>. Fills `error` and returns none when the file is missing or is
// not JSON.
std::optional<platform::Json> ReadAssetFile(std::string_view name, ContentError& error);

}  // namespace content
