#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace content {

// What is wrong with a designer file: which file, which field, and why; and when more than one
// thing is wrong with it, every further problem too, so that one start tells the designer all of
// them. The program refuses to start on bad content and prints this.
struct ContentError {
    struct Problem {
        std::string field;
        std::string reason;
    };

    ContentError() = default;
    // The one problem of a file.
    ContentError(std::string inFile, std::string fieldName, std::string why)
        : file(std::move(inFile)), field(std::move(fieldName)), reason(std::move(why)) {}

    // The first problem found.
    std::string file;
    std::string field;
    std::string reason;
    // The others of the same file, in the order they were found.
    std::vector<Problem> more;

    bool empty() const { return file.empty() && reason.empty(); }
    // Adds a problem of `file`: the first one fills file, field and reason.
    void Add(std::string_view inFile, std::string fieldName, std::string why);
    std::size_t count() const { return empty() ? 0 : 1 + more.size(); }

    // One line per problem.
    std::string Describe() const;
};

// The folder of the designer files: assets/ of the source tree unless the program has found
// another with UseAssetsDir (an installed or moved build). Set once at start, before any engine.
std::filesystem::path AssetsDir();
void UseAssetsDir(std::filesystem::path dir);

// Parses the text of the designer file `name` and refuses what JSON itself would let through
// silently: a member named twice in one object (the parser keeps only the last) and nesting
// deeper than platform::kDeepestJsonNesting. Every such problem is added to `error`.
std::optional<platform::Json> ParseAssetText(std::string_view text, std::string_view name,
                                             ContentError& error);

// Reads and parses assets/<name> as ParseAssetText does. Fills `error` and returns none when the
// file is missing, is not JSON, names a member twice or nests too deep.
std::optional<platform::Json> ReadAssetFile(std::string_view name, ContentError& error);

}  // namespace content
