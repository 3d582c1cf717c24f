#include "core/SnapShot.h"

#include "core/RecordText.h"

#include <algorithm>
#include <optional>

namespace DataManagement {

namespace {

constexpr std::size_t kShownValueLength = 40;
constexpr std::string_view kOpening = R"({"Data":{)";
constexpr std::string_view kClosing = "}}";

std::string Shown(const platform::Json& value) {
    std::string text = value.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
    if (text.size() > kShownValueLength) {
        // Cut in place: substr(...) + "..." makes GCC 12 warn about a copy out of bounds.
        text.resize(kShownValueLength);
        text += "...";
    }
    return text;
}

// Reads the snapshot in the form ToText writes, without building a JSON tree: the outer text is
// mostly escaped handler texts. False for anything else (\u escapes, non-ASCII bytes, damage),
// which the general reader then handles.
bool ReadCompact(std::string_view text, platform::StringDictionary& data) {
    record_text::Reader reader(text);
    if (!reader.ConsumeWord(kOpening)) return false;
    if (reader.Consume('}')) return reader.Consume('}') && reader.AtEnd();
    std::string name;
    std::string value;
    for (;;) {
        if (!reader.ReadString(name) || !reader.Consume(':') || !reader.ReadString(value)) return false;
        // A name given twice is damage, which the general reader reports.
        if (data.Contains(name)) return false;
        data.Set(name, std::move(value));
        if (reader.Consume(',')) continue;
        return reader.ConsumeWord(kClosing) && reader.AtEnd();
    }
}

}  // namespace

std::string SnapShot::ToText() const {
    std::size_t size = kOpening.size() + kClosing.size();
    for (const auto& [name, text] : Data.entries())
        size += name.size() + text.size() * 5 / 4 + 8;
    std::string out;
    out.reserve(size);
    out += kOpening;
    bool first = true;
    for (const auto& [name, text] : Data.entries()) {
        if (!first) out += ',';
        first = false;
        record_text::AppendString(out, name);
        out += ':';
        record_text::AppendString(out, text);
    }
    out += kClosing;
    return out;
}

bool SnapShot::FromText(std::string_view text, SnapShot& out, std::vector<DamagedEntry>& damaged,
                        std::string* error) {
    SnapShot read;
    if (ReadCompact(text, read.Data)) {
        out = std::move(read);
        return true;
    }
    read = SnapShot{};
    platform::Json json;
    // Says where and why; a text nested too deep is refused before it is parsed.
    if (!platform::ParseJson(text, json, error)) return false;
    const auto data = json.is_object() ? json.find("Data") : json.end();
    if (data == json.end() || !data->is_object()) {
        // An object without "Data" would otherwise read as an island with nothing on it.
        if (error) *error = "no \"Data\" object in " + Shown(json);
        return false;
    }
    // Anything beside "Data", or given twice, would be dropped by the next save. The handler
    // texts are strings here, so only the outer names are looked at.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "Data") damaged.push_back({"", "unknown member \"" + it.key() + "\""});
    }
    if (const std::optional<std::string> repeated = record_text::FindRepeatedMember(text))
        damaged.push_back({"", "member \"" + *repeated + "\" given twice"});
    for (auto it = data->begin(); it != data->end(); ++it) {
        if (it.value().is_string()) {
            read.Data.Set(it.key(), std::move(it.value().get_ref<std::string&>()));
        } else {
            damaged.push_back({it.key(), "its entry is not a text but " + Shown(it.value())});
        }
    }
    out = std::move(read);
    return true;
}

}  // namespace DataManagement
