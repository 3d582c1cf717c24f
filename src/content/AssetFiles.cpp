#include "content/AssetFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace content {

namespace {

// Finds the members named twice in one object, with their paths ("groundPile.itemLimit",
// "steps[3].kind"), while the parser walks the text; builds nothing.
class DuplicateFinder final : public nlohmann::json_sax<platform::Json> {
public:
    std::vector<std::string> duplicates;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        Frame& frame = frames_.back();
        const auto seen = std::find(frame.keys.begin(), frame.keys.end(), name);
        if (seen == frame.keys.end()) {
            frame.keys.push_back(name);
        } else if (std::find(frame.repeated.begin(), frame.repeated.end(), name) == frame.repeated.end()) {
            // Told once, however often it is repeated.
            frame.repeated.push_back(name);
            duplicates.push_back(Join(frame.path, name));
        }
        frame.key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Frame {
        bool object = false;
        std::string path;
        std::vector<std::string> keys;  // a designer object has a handful: a list is enough
        std::vector<std::string> repeated;
        std::string key;        // of the member being read
        std::size_t index = 0;  // of the element being read
    };

    static std::string Join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "." + name;
    }
    // The path of the value that starts now.
    std::string NextPath() {
        if (frames_.empty()) return "";
        Frame& frame = frames_.back();
        if (frame.object) return Join(frame.path, frame.key);
        return frame.path + "[" + std::to_string(frame.index++) + "]";
    }
    bool Value() {
        NextPath();
        return true;
    }
    bool Open(bool object) {
        Frame frame;
        frame.object = object;
        frame.path = NextPath();
        frames_.push_back(std::move(frame));
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }

    std::vector<Frame> frames_;
};

}  // namespace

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
    const auto line = [this](const std::string& at, const std::string& why) {
        std::string text = "assets/" + file;
        if (!at.empty()) text += ", field " + at;
        return text + ": " + why;
    };
    std::string text = line(field, reason);
    for (const Problem& problem : more)
        text += "\n" + line(problem.field, problem.reason);
    return text;
}

std::optional<platform::Json> ParseAssetText(std::string_view text, std::string_view name,
                                             ContentError& error) {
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
    DuplicateFinder finder;
    platform::Json::sax_parse(text, &finder);
    for (const std::string& field : finder.duplicates)
        error.Add(name, field, "is given more than once (only one value may stand)");
    if (!finder.duplicates.empty()) return std::nullopt;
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
    text << in.rdbuf();
    return ParseAssetText(text.str(), name, error);
}

}  // namespace content
