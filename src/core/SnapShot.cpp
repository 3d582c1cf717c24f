#include "core/SnapShot.h"

#include "core/RecordText.h"

#include <algorithm>

namespace DataManagement {

namespace {

constexpr std::size_t kShownValueLength = 40;
constexpr std::string_view kOpening = R"({"Data":{)";
constexpr std::string_view kClosing = "}}";

std::string Shown(const platform::Json& value) {
    std::string text = value.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
    if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength) + "...";
    return text;
}

// Reads the snapshot in exactly the form ToText writes, without building a JSON tree: the outer
// text is mostly escaped handler texts. False for anything else (spaces, \u escapes, non-ASCII
// bytes, damage), which the general reader then handles.
class CompactReader {
public:
    explicit CompactReader(std::string_view text) : text_(text) {}

    bool Read(platform::StringDictionary& data) {
        if (!Skip(kOpening)) return false;
        if (Skip("}")) return Skip("}") && at_ == text_.size();
        std::string name;
        std::string value;
        for (;;) {
            if (!String(name) || !Skip(":") || !String(value)) return false;
            data.Set(name, std::move(value));
            if (Skip(",")) continue;
            return Skip(kClosing) && at_ == text_.size();
        }
    }

private:
    bool Skip(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    bool String(std::string& out) {
        out.clear();
        if (!Skip("\"")) return false;
        std::size_t run = at_;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c != '"' && c != '\\') {
                if (c < 0x20 || c >= 0x80) return false;
                ++at_;
                continue;
            }
            out.append(text_, run, at_ - run);
            ++at_;
            if (c == '"') return true;
            if (at_ >= text_.size()) return false;
            switch (text_[at_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;
            }
            run = at_;
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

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
    if (CompactReader(text).Read(read.Data)) {
        out = std::move(read);
        return true;
    }
    read = SnapShot{};
    platform::Json json = platform::Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        // Read again through the record reader, which says where and why.
        SnapShot unused;
        if (error && platform::FromJsonText(text, unused, error)) *error = "not valid JSON";
        return false;
    }
    const auto data = json.is_object() ? json.find("Data") : json.end();
    if (data == json.end() || !data->is_object()) {
        // An object without "Data" would otherwise read as an island with nothing on it.
        if (error) *error = "no \"Data\" object in " + Shown(json);
        return false;
    }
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
