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

// The folder of the designer files (assets/ of the source tree).
std::filesystem::path AssetsDir();

// Reads and parses assets/<name>. Fills `error` and returns none when the file is missing or is
// not JSON.
std::optional<platform::Json> ReadAssetFile(std::string_view name, ContentError& error);
// Parses the text of the designer file `name` as ReadAssetFile does once it has read it.
std::optional<platform::Json> ParseAssetText(std::string_view name, std::string_view text,
                                             ContentError& error);

}  // namespace content
