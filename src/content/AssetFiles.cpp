/*
 * Turns a designer file into a parsed Json or into a list of problems in the caller's
 * ContentError. ReadAssetFile loads the bytes from the chosen folder and passes them to
 * ParseAssetText, whose checks run in order and end at the first that fails. The folder is one
 * value shared by the whole program, so UseAssetsDir must run before the reads it is meant to
 * affect.
 */
#include "content/AssetFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace content {

// The first problem sets the file; later ones keep only field and reason, so one ContentError
// serves one file.
void ContentError::Add(std::string_view inFile, std::string fieldName, std::string why) {
    if (empty()) {
        file = std::string(inFile);
        field = std::move(fieldName);
        reason = std::move(why);
    } else {
        more.push_back({std::move(fieldName), std::move(why)});
    }
}

std::string ContentError::Describe() const {
    // Appended piece by piece: "literal" + string makes GCC 12 warn of a huge copy in Release.
    std::string text;
    // "arena.json", "enemy[1].kind" and "missing" give "assets/arena.json, field enemy[1].kind:
    // missing"; an empty field, meaning the whole file, leaves the middle part out.
    const auto line = [&](const std::string& at, const std::string& why) {
        text.append("assets/").append(file);
        if (!at.empty()) text.append(", field ").append(at);
        text.append(": ").append(why);
    };
    line(field, reason);
    for (const Problem& problem : more) {
        text += '\n';
        line(problem.field, problem.reason);
    }
    return text;
}

std::optional<platform::Json> ParseAssetText(std::string_view text, std::string_view name,
                                             ContentError& error) {
    // Measured on the raw text, so that text nested too deeply never reaches ParseJson.
    if (platform::NestsDeeperThan(text, platform::kDeepestJsonNesting)) {
        error.Add(name, "",
                  "nests objects and arrays deeper than " + std::to_string(platform::kDeepestJsonNesting) +
                      " levels");
        return std::nullopt;
    }
    platform::Json json;
    std::string reason;
    if (!platform::ParseJson(text, json, &reason)) {
        error.Add(name, "", "not valid JSON: " + reason);
        return std::nullopt;
    }
    const std::vector<std::string> repeated = platform::RepeatedMembers(text);
    for (const std::string& field : repeated)
        error.Add(name, field, "is given more than once (only one value may stand)");
    if (!repeated.empty()) return std::nullopt;
    return json;
}

namespace {
std::filesystem::path& ChosenAssetsDir() {
    static std::filesystem::path dir = ISLEFORGE_ASSETS_DIR;
    return dir;
}
}  // namespace

std::filesystem::path AssetsDir() {
    return ChosenAssetsDir();
}

void UseAssetsDir(std::filesystem::path dir) {
    ChosenAssetsDir() = std::move(dir);
}

std::optional<platform::Json> ReadAssetFile(std::string_view name, ContentError& error) {
    const std::filesystem::path path = AssetsDir() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.Add(name, "", "cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the failbit of `text`, but str() still gives "" for ParseAssetText to
    // judge.
    text << in.rdbuf();
    return ParseAssetText(text.str(), name, error);
}

}  // namespace content
