#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

// Records to JSON and back.
//
// A record is a plain struct that lists its saved fields, in declaration order, in one visitor
// used for writing and for reading:
//
//     struct StoreData {
//         int slotID = 0;
//         StackData stack;
//         std::unique_ptr<ClientData> clientData;
//         template <class V>
//         void Fields(V& v) {
//             v("slotID", slotID);
//             v("stack", stack);
//             v("clientData", clientData);
//         }
//     };
//
// Fields must only hand its members to the visitor: writing calls it on a const record.
//
// Field types and their JSON form:
//   bool, integers, float, double    numbers and booleans as nlohmann writes them (1.0 stays "1.0",
//                                    a float is written through double: 0.1f gives 0.10000000149011612)
//   enums                            their underlying integer
//   std::string                      a string
//   a record (anything with Fields)  an object, members in the order Fields lists them
//   std::vector<X>                   an array
//   std::unique_ptr<X>               null when empty; reading null empties it, reading anything
//                                    else fills it, creating the X first if needed
//   std::shared_ptr<X>               the same as unique_ptr: records shared between a handler and
//                                    the objects it creates are held this way
//   std::map<std::string, X>         an object in key order
//   StringDictionary                 an object in insertion order, every member a string
//   glm::vec2, glm::vec3             {"x":..,"y":..} and {"x":..,"y":..,"z":..}
//
// Reading never throws. A member missing from the JSON leaves its field as it was, so an older
// text still loads; a member of the wrong type (or a number beyond its type) makes the read fail.
// Elements of an array are read into fresh, default-constructed values. After a failed read the
// record may be partly read: read into a fresh record when that matters.
//
// Giving a type a JSON form of its own (a link written as the name of what it points to, say):
// declare, next to the type and in its namespace so argument-dependent lookup finds them,
//
//     void ToJsonValue(platform::Json& out, const MyType& value);
//     bool FromJsonValue(const platform::Json& in, MyType& value);  // false when `in` is no MyType
//
// before the first record holding a MyType is written or read. They take precedence over the
// forms above, so they can also replace the form of a record or an enum.

namespace platform {

using Json = nlohmann::ordered_json;

// A string-to-string dictionary that keeps its insertion order when written (the snapshot's "Data":
// one handler text per handler name, in handler order). Lookups are linear: it holds a dozen entries.
class StringDictionary {
public:
    using Entry = std::pair<std::string, std::string>;

    // Adds the entry; false, changing nothing, when the name is already there.
    bool Add(std::string name, std::string text);
    // Replaces the text of the name, or appends the entry.
    void Set(std::string_view name, std::string text);
    // The text of the name, or null.
    const std::string* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    void Clear() { entries_.clear(); }

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    bool operator==(const StringDictionary&) const = default;

private:
    std::vector<Entry> entries_;
};

namespace json_detail {

struct FieldProbe {
    template <class F>
    void operator()(std::string_view, F&) {}
};

// The path to a failed member is collected while the failure unwinds, innermost name first.
void NoteFailure(std::string_view name, const Json& value);
void NoteFailureAt(std::size_t index, const Json& value);
void ClearFailure();
// A number that an integer field cannot hold: said as "3.5 is not a whole number" or
// "4294967296 is beyond lo..hi" in place of "unexpected value".
void NoteNotAnInteger(const Json& value, std::int64_t lo, std::uint64_t hi);
std::string FailureText(const Json& top);

std::string Dump(const Json& json);
bool Parse(std::string_view text, Json& out, std::string* error);

}  // namespace json_detail

// The deepest nesting of objects and arrays a text may have. Writing, copying and comparing a
// JSON tree recurse once per level, so a text nested some ten thousand levels deep would overflow
// the stack; nothing the game writes or ships comes near this.
inline constexpr int kDeepestJsonNesting = 64;

// True when objects and arrays in `text` nest deeper than `limit` (brackets inside strings do
// not count). It only scans, so it is safe on any text.
bool NestsDeeperThan(std::string_view text, int limit);

// Parses `text` into `out`. False, leaving `out` as it was, when the text is not JSON or nests
// deeper than kDeepestJsonNesting; `error`, when given, then says why (with the position).
bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr);

// The members named twice in one object, each told once by its path ("groundPile.itemLimit",
// "steps[3].kind"), in the order the text names them. A reader keeps only the last of them, so a
// repeated name is a value lost without a word. Whatever follows a syntax error is not looked at.
std::vector<std::string> RepeatedMembers(std::string_view text);

template <class T>
concept JsonRecord = requires(T& record, json_detail::FieldProbe& probe) {
    record.Fields(probe);
};

// Every form is declared first so that each one can hold any other.
void ToJsonValue(Json& out, const std::string& value);
bool FromJsonValue(const Json& in, std::string& value);
void ToJsonValue(Json& out, const StringDictionary& value);
bool FromJsonValue(const Json& in, StringDictionary& value);
void ToJsonValue(Json& out, const glm::vec2& value);
bool FromJsonValue(const Json& in, glm::vec2& value);
void ToJsonValue(Json& out, const glm::vec3& value);
bool FromJsonValue(const Json& in, glm::vec3& value);
template <class T>
requires std::is_arithmetic_v<T>
void ToJsonValue(Json& out, const T& value);
template <class T>
requires std::is_arithmetic_v<T>
bool FromJsonValue(const Json& in, T& value);
template <class T>
requires std::is_enum_v<T>
void ToJsonValue(Json& out, const T& value);
template <class T>
requires std::is_enum_v<T>
bool FromJsonValue(const Json& in, T& value);
template <JsonRecord T>
void ToJsonValue(Json& out, const T& record);
template <JsonRecord T>
bool FromJsonValue(const Json& in, T& record);
template <class T>
void ToJsonValue(Json& out, const std::vector<T>& values);
template <class T>
bool FromJsonValue(const Json& in, std::vector<T>& values);
template <class T>
void ToJsonValue(Json& out, const std::unique_ptr<T>& value);
template <class T>
bool FromJsonValue(const Json& in, std::unique_ptr<T>& value);
template <class T>
void ToJsonValue(Json& out, const std::shared_ptr<T>& value);
template <class T>
bool FromJsonValue(const Json& in, std::shared_ptr<T>& value);
template <class T>
void ToJsonValue(Json& out, const std::map<std::string, T>& values);
template <class T>
bool FromJsonValue(const Json& in, std::map<std::string, T>& values);

// The record (or any value of a supported type) as JSON.
template <class T>
Json ToJson(const T& value) {
    Json out;
    ToJsonValue(out, value);
    return out;
}

// Compact text: no spaces, no line breaks. Bytes that are not UTF-8 are written as U+FFFD.
template <class T>
std::string ToJsonText(const T& value) {
    return json_detail::Dump(ToJson(value));
}

// Reads `json` into `value`; false when a member has the wrong type. `error`, when given, then
// names the member, e.g. "stack.itemData[2].type: unexpected value 5".
template <class T>
bool FromJson(const Json& json, T& value, std::string* error = nullptr) {
    json_detail::ClearFailure();
    if (FromJsonValue(json, value)) return true;
    if (error) *error = json_detail::FailureText(json);
    return false;
}

// As FromJson, after parsing `text`; a text that is not JSON (or nests too deep) leaves `value`
// untouched.
template <class T>
bool FromJsonText(std::string_view text, T& value, std::string* error = nullptr) {
    Json json;
    if (!json_detail::Parse(text, json, error)) return false;
    return FromJson(json, value, error);
}

namespace json_detail {

struct Writer {
    Json& out;
    template <class F>
    void operator()(std::string_view name, const F& field) {
        ToJsonValue(out[name], field);
    }
};

struct Reader {
    const Json& in;
    bool ok = true;
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (!ok) return;
        const auto it = in.find(name);
        if (it == in.end()) return;
        ok = FromJsonValue(*it, field);
        if (!ok) NoteFailure(name, *it);
    }
};

}  // namespace json_detail

template <class T>
requires std::is_arithmetic_v<T>
void ToJsonValue(Json& out, const T& value) {
    out = value;
}

template <class T>
requires std::is_arithmetic_v<T>
bool FromJsonValue(const Json& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) return false;
        value = in.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::lowest());
        constexpr auto hi = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (in.is_number_unsigned()) {
            const auto number = in.get<std::uint64_t>();
            if (!std::in_range<T>(number)) {
                json_detail::NoteNotAnInteger(in, lo, hi);
                return false;
            }
            value = static_cast<T>(number);
        } else if (in.is_number_integer()) {
            const auto number = in.get<std::int64_t>();
            if (!std::in_range<T>(number)) {
                json_detail::NoteNotAnInteger(in, lo, hi);
                return false;
            }
            value = static_cast<T>(number);
        } else {
            if (in.is_number()) json_detail::NoteNotAnInteger(in, lo, hi);
            return false;
        }
    } else {
        if (!in.is_number()) return false;
        const double number = in.get<double>();
        // A double beyond the float's range has no float value: converting it is undefined.
        if (!(number >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
              number <= static_cast<double>(std::numeric_limits<T>::max())))
            return false;
        value = static_cast<T>(number);
    }
    return true;
}

template <class T>
requires std::is_enum_v<T>
void ToJsonValue(Json& out, const T& value) {
    ToJsonValue(out, static_cast<std::underlying_type_t<T>>(value));
}

template <class T>
requires std::is_enum_v<T>
bool FromJsonValue(const Json& in, T& value) {
    std::underlying_type_t<T> number{};
    if (!FromJsonValue(in, number)) return false;
    value = static_cast<T>(number);
    return true;
}

template <JsonRecord T>
void ToJsonValue(Json& out, const T& record) {
    out = Json::object();
    json_detail::Writer writer{out};
    // One visitor serves both directions, so Fields is not const; writing only reads the fields.
    const_cast<T&>(record).Fields(writer);
}

template <JsonRecord T>
bool FromJsonValue(const Json& in, T& record) {
    if (!in.is_object()) return false;
    json_detail::Reader reader{in};
    record.Fields(reader);
    return reader.ok;
}

template <class T>
void ToJsonValue(Json& out, const std::vector<T>& values) {
    out = Json::array();
    for (const auto& value : values) {
        Json element;
        ToJsonValue(element, value);
        out.push_back(std::move(element));
    }
}

template <class T>
bool FromJsonValue(const Json& in, std::vector<T>& values) {
    if (!in.is_array()) return false;
    std::vector<T> read;
    read.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Through a local, so std::vector<bool> works too.
        T value{};
        if (!FromJsonValue(in[i], value)) {
            json_detail::NoteFailureAt(i, in[i]);
            return false;
        }
        read.push_back(std::move(value));
    }
    values = std::move(read);
    return true;
}

template <class T>
void ToJsonValue(Json& out, const std::unique_ptr<T>& value) {
    if (value) {
        ToJsonValue(out, *value);
    } else {
        out = nullptr;
    }
}

template <class T>
bool FromJsonValue(const Json& in, std::unique_ptr<T>& value) {
    if (in.is_null()) {
        value.reset();
        return true;
    }
    if (value) return FromJsonValue(in, *value);
    auto created = std::make_unique<T>();
    if (!FromJsonValue(in, *created)) return false;
    value = std::move(created);
    return true;
}

template <class T>
void ToJsonValue(Json& out, const std::shared_ptr<T>& value) {
    if (value) {
        ToJsonValue(out, *value);
    } else {
        out = nullptr;
    }
}

template <class T>
bool FromJsonValue(const Json& in, std::shared_ptr<T>& value) {
    if (in.is_null()) {
        value.reset();
        return true;
    }
    if (value) return FromJsonValue(in, *value);
    auto created = std::make_shared<T>();
    if (!FromJsonValue(in, *created)) return false;
    value = std::move(created);
    return true;
}

template <class T>
void ToJsonValue(Json& out, const std::map<std::string, T>& values) {
    out = Json::object();
    for (const auto& [name, value] : values)
        ToJsonValue(out[name], value);
}

template <class T>
bool FromJsonValue(const Json& in, std::map<std::string, T>& values) {
    if (!in.is_object()) return false;
    std::map<std::string, T> read;
    for (auto it = in.begin(); it != in.end(); ++it) {
        T value{};
        if (!FromJsonValue(it.value(), value)) {
            json_detail::NoteFailure(it.key(), it.value());
            return false;
        }
        read.emplace(it.key(), std::move(value));
    }
    values = std::move(read);
    return true;
}

}  // namespace platform
