#include "content/AssetFiles.h"

#include <fstream>
#include <sstream>

namespace content {

std::string ContentError::Describe() const {
    std::string text = "assets/" + file;
    if (!field.empty()) text += ", field " + field;
    return text + ": " + reason;
}

std::filesystem::path AssetsDir() {
    return ISLEFORGE_ASSETS_DIR;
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
    return ParseAssetText(name, text.str(), error);
}

std::optional<platform::Json> ParseAssetText(std::string_view name, std::string_view text,
                                             ContentError& error) {
    platform::Json json = platform::Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = {std::string(name), "", "not valid JSON"};
        return std::nullopt;
    }
    return json;
}

}  // namespace content
