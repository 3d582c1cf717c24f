#include "app/SaveCommands.h"

#include <algorithm>
#include <cstdio>

#include "platform/Json.h"
#include "platform/SqliteKeyValueStore.h"

namespace app {

namespace {
using platform::SqliteKeyValueStore;
using platform::StoredKind;

const char* KindName(StoredKind kind) {
    return kind == StoredKind::Int ? "int" : "string";
}

// A stored text indented for people. The snapshot keeps each handler's text as a string inside
// it; those are parsed too, so the records read as records. Null, with why in `problem`,
// when the text cannot be indented.
std::optional<std::string> Pretty(const std::string& text, std::string& problem) {
    // Parsed with the depth limit: printing a tree recurses once per level.
    platform::Json json;
    if (!platform::ParseJson(text, json)) {
        problem = platform::NestsDeeperThan(text, platform::kDeepestJsonNesting)
                      ? "is nested too deep to indent"
                      : "is not JSON";
        return std::nullopt;
    }
    if (json.is_object() && json.contains("Data") && json["Data"].is_object()) {
        for (auto& entry : json["Data"]) {
            if (!entry.is_string()) continue;
            platform::Json inner;
            // A handler text that is not JSON (or nests too deep) stays the string it is.
            if (platform::ParseJson(entry.get_ref<const std::string&>(), inner)) entry = std::move(inner);
        }
    }
    return json.dump(2, ' ', false, platform::Json::error_handler_t::replace);
}
}  // namespace

int DumpSave(const std::filesystem::path& saveDir, const std::optional<std::string>& key, bool pretty,
             std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = SqliteKeyValueStore::SaveFile(saveDir);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        err << "isleforge: no save in " << saveDir.string() << "\n";
        return 1;
    }
    // Looking changes nothing: no damaged file moved aside, no table made in another program's
    // file, no lock taken, so it also works beside a running game.
    std::string error;
    const auto store = SqliteKeyValueStore::OpenReadOnly(file, &error);
    if (!store) {
        err << "isleforge: cannot show the save: " << error << "\n";
        return 1;
    }
    if (key) {
        const auto value = store->Get(*key);
        if (!value) {
            err << "isleforge: the save has no key \"" << *key << "\"\n";
            return 1;
        }
        if (value->kind == StoredKind::Int) {
            out << value->intValue << "\n";
        } else if (pretty) {
            std::string problem;
            const std::optional<std::string> shown = Pretty(value->stringValue, problem);
            if (!shown) err << "isleforge: \"" << *key << "\" " << problem << "; printed as stored\n";
            out << (shown ? *shown : value->stringValue) << "\n";
        } else {
            out << value->stringValue << "\n";
        }
        return 0;
    }
    const auto entries = store->Entries();
    std::size_t width = 3;
    for (const auto& entry : entries)
        width = std::max(width, entry.key.size());
    for (const auto& entry : entries) {
        out << entry.key << std::string(width - entry.key.size() + 2, ' ') << KindName(entry.kind);
        out << std::string(entry.kind == StoredKind::Int ? 5 : 2, ' ') << entry.size << " bytes\n";
    }
    if (entries.empty()) out << "(the save is empty)\n";
    return 0;
}

int ResetSave(const std::filesystem::path& saveDir, std::ostream& out, std::ostream& err) {
    std::string error;
    bool deleted = false;
    if (!SqliteKeyValueStore::Reset(saveDir, &error, &deleted)) {
        err << "isleforge: cannot delete the save: " << error << "\n";
        return 1;
    }
    if (deleted) {
        out << "deleted the save in " << saveDir.string() << "\n";
    } else {
        out << "no save in " << saveDir.string() << "; nothing was deleted\n";
    }
    return 0;
}

}  // namespace app
