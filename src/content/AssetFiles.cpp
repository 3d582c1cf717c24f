#include "content/AssetFiles.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace content {

std::string ContentError::Describe() const {
    std::string text = "assets/" + file;
    if (!field.empty()) text += ", field " + field;
    return text + ": " + reason;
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
        error = {std::string(name), "", "cannot open " + path.string()};
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    platform::Json json = platform::Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        error = {std::string(name), "", "not valid JSON"};
        return std::nullopt;
    }
    return json;
}

}  // namespace content
