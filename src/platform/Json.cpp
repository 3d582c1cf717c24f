/*
 * Converts strings, string dictionaries and vectors to and from JSON, and puts into words why a
 * value could not be read. The readers here return false and leave their target as it was; on the
 * way out, NoteFailure and NoteFailureAt add the member name or index, and FailureText joins these
 * into a path. The notes sit in one record per thread, so a reading and its FailureText belong on
 * the same thread, with ClearFailure before the next reading. Text is checked for depth before it
 * is parsed, and a separate walk finds members named twice.
 */
#include "platform/Json.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A name already listed keeps its old text; the new text is dropped.
bool StringDictionary::Add(std::string name, std::string text) {
    if (Contains(name)) return false;
    entries_.emplace_back(std::move(name), std::move(text));
    return true;
}

// Overwriting keeps the entry's place in the order; a new name goes to the end.
void StringDictionary::Set(std::string_view name, std::string text) {
    for (Entry& entry : entries_) {
        if (entry.first == name) {
            entry.second = std::move(text);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(text));
}

// The pointer leads to the dictionary's own text, not a copy, so a later Set of the same name
// changes what it shows.
const std::string* StringDictionary::Find(std::string_view name) const {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    return it == entries_.end() ? nullptr : &it->second;
}

namespace json_detail {

namespace {

struct Failure {
    std::vector<std::string> reversedPath;  // innermost first
    std::string value;
    // What is wrong with the failed value, when more is known than its type; `reasonFor` is the
    // value it was said of, so a reason left by a reading that was given up is not used.
    std::string reason;
    const Json* reasonFor = nullptr;
};

thread_local Failure failure;

constexpr std::size_t kShownValueLength = 60;

// A value as the error shows it: its text, cut short.
std::string Shown(const Json& value) {
    std::string text = Dump(value);
    if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength) + "...";
    return text;
}

// The first step noted is the innermost, so its value is the one described; later calls, from the
// enclosing levels, only lengthen the path. A recorded reason counts only if it was said of this
// very object, matched by address.
void Note(std::string step, const Json& value) {
    if (failure.reversedPath.empty()) {
        failure.value = failure.reasonFor == &value ? failure.reason : "unexpected value " + Shown(value);
    }
    failure.reversedPath.push_back(std::move(step));
}

// Hears only the parse error; every other event is accepted and dropped.
struct ErrorListener final : nlohmann::json_sax<Json> {
    std::string message;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        message = error.what();
        return false;
    }
};

// Finds the members named twice in one object, with their paths ("groundPile.itemLimit",
// "steps[3].kind"), while the parser walks the text; builds nothing.
class RepeatFinder final : public nlohmann::json_sax<Json> {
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
        // The parser reports a key only inside an object, so there is a frame to look at.
        Frame& frame = frames_.back();
        const auto seen = std::find(frame.keys.begin(), frame.keys.end(), name);
        if (seen == frame.keys.end()) {
            frame.keys.push_back(name);
        } else if (std::find(frame.repeated.begin(), frame.repeated.end(), name) == frame.repeated.end()) {
            // Told once, however often it is repeated.
            frame.repeated.push_back(name);
            duplicates.push_back(Join(frame.path, name));
        }
        // Stored for a repeated name too, since the value that follows needs it for its own path.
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
        std::string path = frame.path;
        path += '[';
        // Taking the path also counts the element, so this must run once per element. In [1, {"a":
        // 0, "a": 0}] the number uses up index 0, and the repeat is reported as [1].a.
        path += std::to_string(frame.index++);
        path += ']';
        return path;
    }
    bool Value() {
        // The path is dropped; the call is made to move an enclosing array on to its next index.
        NextPath();
        return true;
    }
    bool Open(bool object) {
        Frame frame;
        frame.object = object;
        // Must come before the push, while the last frame is still the parent that gives this
        // value its path.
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

void NoteFailure(std::string_view name, const Json& value) {
    Note(std::string(name), value);
}

void NoteFailureAt(std::size_t index, const Json& value) {
    Note("[" + std::to_string(index) + "]", value);
}

// With bounds 0..255, 2.5 is not a whole number, 3.0 is in range but written as a float, and both
// 300 and 300.0 are beyond the bounds.
void NoteNotAnInteger(const Json& value, std::int64_t lo, std::uint64_t hi) {
    std::string said = " is beyond " + std::to_string(lo) + ".." + std::to_string(hi);
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number)
            said = " is not a whole number";
        else if (number >= static_cast<double>(lo) && number <= static_cast<double>(hi))
            said = " is not written as a whole number";
    }
    failure.reason = Shown(value) + said;
    // The address is only compared later, never followed, so the record does not keep the value
    // itself.
    failure.reasonFor = &value;
}

// A step left from an earlier reading would make Note skip the new value's description and would
// put a stale name into the path.
void ClearFailure() {
    failure.reversedPath.clear();
    failure.value.clear();
    failure.reason.clear();
    failure.reasonFor = nullptr;
}

std::string FailureText(const Json& top) {
    // Nothing noted: the top itself has the wrong shape.
    if (failure.reversedPath.empty())
        return failure.reasonFor == &top ? failure.reason : "unexpected value " + Shown(top);
    std::string path;
    // Runs from the outermost step inwards: kind, [3], steps, noted in that order, come out as
    // steps[3].kind. An index gets no dot before it. The test for an empty name comes first
    // because front() needs at least one character.
    for (auto it = failure.reversedPath.rbegin(); it != failure.reversedPath.rend(); ++it) {
        if (!path.empty() && (it->empty() || it->front() != '[')) path += '.';
        path += *it;
    }
    return path + ": " + failure.value;
}

std::string Dump(const Json& json) {
    // Compact, on one line. Bytes that are not valid UTF-8 are replaced instead of making dump
    // throw, so an error text can be built from such a string too.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool Parse(std::string_view text, Json& out, std::string* error) {
    // Done on the raw text first, so no tree is built for input that is nested too deep.
    if (NestsDeeperThan(text, kDeepestJsonNesting)) {
        if (error) *error = "nested deeper than " + std::to_string(kDeepestJsonNesting) + " levels";
        return false;
    }
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        // Parsing without exceptions drops the reason; a second pass that only listens for the
        // error gets it, with its position.
        if (error) {
            ErrorListener listener;
            Json::sax_parse(text, &listener);
            *error = listener.message.empty() ? "not valid JSON" : listener.message;
        }
        return false;
    }
    // Assigned only once the whole text has parsed; a failure leaves the caller's value untouched.
    out = std::move(parsed);
    return true;
}

}  // namespace json_detail

// Counts brackets without parsing. Exactly `limit` levels are allowed: with limit 2, [[]] passes
// and [[[ is caught at its third bracket. False does not mean the text is well formed.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so an escaped quote does not end the string
                // and brackets after it are still taken as text.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            // Unbalanced closers are the parser's business; they must not hide an opener.
            depth = depth > 0 ? depth - 1 : 0;
        }
    }
    return false;
}

bool ParseJson(std::string_view text, Json& out, std::string* error) {
    return json_detail::Parse(text, out, error);
}

void ToJsonValue(Json& out, const std::string& value) {
    out = value;
}

bool FromJsonValue(const Json& in, std::string& value) {
    // A number or boolean is refused, not turned into text.
    if (!in.is_string()) return false;
    value = in.get_ref<const std::string&>();
    return true;
}

void ToJsonValue(Json& out, const StringDictionary& value) {
    // Made an object up front, so an empty dictionary is written as {} and not as null.
    out = Json::object();
    for (const auto& [name, text] : value.entries())
        out[name] = text;
}

bool FromJsonValue(const Json& in, StringDictionary& value) {
    if (!in.is_object()) return false;
    // Filled apart and moved over at the end, so one bad member spoils nothing already held. On
    // success the old entries are replaced, not merged.
    StringDictionary read;
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!it.value().is_string()) {
            json_detail::NoteFailure(it.key(), it.value());
            return false;
        }
        read.Set(it.key(), it.value().get<std::string>());
    }
    value = std::move(read);
    return true;
}

namespace {

// Reads the named float members that are present; false when one is not a number.
bool ReadComponents(const Json& in, std::initializer_list<std::pair<const char*, float*>> components) {
    if (!in.is_object()) return false;
    // An absent member leaves its float alone, and members not asked for are ignored. Floats are
    // written as they are read, so x may have changed by the time y fails; the callers therefore
    // pass the parts of a copy.
    for (const auto& [name, component] : components) {
        const auto it = in.find(name);
        if (it == in.end()) continue;
        if (!FromJsonValue(*it, *component)) {
            json_detail::NoteFailure(name, *it);
            return false;
        }
    }
    return true;
}

}  // namespace

void ToJsonValue(Json& out, const glm::vec2& value) {
    out = Json{{"x", value.x}, {"y", value.y}};
}

bool FromJsonValue(const Json& in, glm::vec2& value) {
    // Starts from the current value so that absent members keep it: {"x": 2} read into (5, 7)
    // gives (2, 7).
    glm::vec2 read = value;
    if (!ReadComponents(in, {{"x", &read.x}, {"y", &read.y}})) return false;
    value = read;
    return true;
}

void ToJsonValue(Json& out, const glm::vec3& value) {
    out = Json{{"x", value.x}, {"y", value.y}, {"z", value.z}};
}

bool FromJsonValue(const Json& in, glm::vec3& value) {
    // A copy here too: if z is bad, the x and y already read are thrown away with it.
    glm::vec3 read = value;
    if (!ReadComponents(in, {{"x", &read.x}, {"y", &read.y}, {"z", &read.z}})) return false;
    value = read;
    return true;
}

std::vector<std::string> RepeatedMembers(std::string_view text) {
    // Works on the text because a parsed object holds a name only once. Broken text stops the walk
    // at the error, and the repeats found before it are still returned.
    json_detail::RepeatFinder finder;
    Json::sax_parse(text, &finder);
    return finder.duplicates;
}

}  // namespace platform
