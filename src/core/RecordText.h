#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Json.h"

// Record texts of the snapshot, written straight into a string. The platform's writer builds a
// JSON tree first; for a late-game island (2,000 items) that tree is most of the cost of a save.
// The text is the same byte for byte: everything this writer does not know (floats, enums, links
// with a form of their own) goes through the platform's writer.
namespace DataManagement::record_text {

template <class T>
struct IsOwningPointer : std::false_type {};
template <class T>
struct IsOwningPointer<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsOwningPointer<std::unique_ptr<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Appends `text` as a JSON string exactly as the platform writes it.
void AppendString(std::string& out, std::string_view text);

template <class T>
void Append(std::string& out, const T& value);

struct FieldWriter {
    std::string& out;
    bool first = true;
    template <class F>
    void operator()(std::string_view name, const F& field) {
        out += first ? '{' : ',';
        first = false;
        AppendString(out, name);
        out += ':';
        Append(out, field);
    }
};

template <class T>
void Append(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, value);
    } else if constexpr (IsOwningPointer<T>::value) {
        if (value) {
            Append(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            // Through the element type, so std::vector<bool> works too.
            Append<typename T::value_type>(out, element);
        }
        out += ']';
    } else if constexpr (platform::JsonRecord<T>) {
        FieldWriter writer{out};
        // Fields is not const (one visitor serves both directions); writing only reads.
        const_cast<T&>(value).Fields(writer);
        out += writer.first ? "{}" : "}";
    } else {
        out += platform::ToJsonText(value);
    }
}

// The record's compact text, as platform::ToJsonText gives it.
template <class T>
std::string Write(const T& record) {
    std::string out;
    out.reserve(256);
    Append(out, record);
    return out;
}

// Reads a record straight from its text, without a JSON tree: the counterpart of Write, for
// loading a late-game island in time. It only answers true when the platform's reader would read
// exactly the same record and the text has no member the record lacks; anything unusual
// (duplicate or unknown members, \u escapes, non-ASCII text, numbers that are not plain integers)
// makes it give up, and the caller reads the text again with the platform's reader, which also
// explains what is wrong. A false leaves `value` partly read.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    template <class T>
    bool ReadAll(T& value) {
        if (!Read(value)) return false;
        SkipSpace();
        return at_ == text_.size();
    }

    template <class T>
    bool Read(T& value);

    // Pieces for readers of texts around records (the outer snapshot).
    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    bool Consume(char c) {
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool ConsumeWord(std::string_view word) {
        SkipSpace();
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool ReadString(std::string& out);
    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }

private:
    template <class Record>
    struct FieldReader {
        Reader& reader;
        std::string_view key;
        bool matched = false;
        bool ok = true;
        std::uint64_t& seen;
        int index = 0;
        template <class F>
        void operator()(std::string_view name, F& field) {
            const int at = index++;
            if (matched || name != key) return;
            matched = true;
            // A member named twice: the platform's reader takes the last one whole.
            const std::uint64_t bit = at < 64 ? std::uint64_t{1} << at : 0;
            if (bit == 0 || (seen & bit) != 0) {
                ok = false;
                return;
            }
            seen |= bit;
            ok = reader.Read(field);
        }
    };

    bool ReadInteger(bool& negative, std::uint64_t& magnitude);
    bool SkipValue(int depth);
    bool SkipNumber();

    std::string_view text_;
    std::size_t at_ = 0;
};

template <class T>
bool Reader::Read(T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (ConsumeWord("true")) {
            value = true;
        } else if (ConsumeWord("false")) {
            value = false;
        } else {
            return false;
        }
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ReadInteger(negative, magnitude)) return false;
        if (negative) {
            if (magnitude > std::uint64_t{1} << 63) return false;
            const std::int64_t number = magnitude == std::uint64_t{1} << 63
                                            ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
            if (!std::in_range<T>(number)) return false;
            value = static_cast<T>(number);
        } else {
            if (!std::in_range<T>(magnitude)) return false;
            value = static_cast<T>(magnitude);
        }
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(value);
    } else if constexpr (IsOwningPointer<T>::value) {
        if (ConsumeWord("null")) {
            value.reset();
            return true;
        }
        if (value) return Read(*value);
        using Element = typename T::element_type;
        T created;
        if constexpr (std::is_same_v<T, std::shared_ptr<Element>>) {
            created = std::make_shared<Element>();
        } else {
            created = std::make_unique<Element>();
        }
        if (!Read(*created)) return false;
        value = std::move(created);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!Consume('[')) return false;
        T read;
        if (!Consume(']')) {
            do {
                typename T::value_type element{};
                if (!Read(element)) return false;
                read.push_back(std::move(element));
            } while (Consume(','));
            if (!Consume(']')) return false;
        }
        value = std::move(read);
        return true;
    } else if constexpr (platform::JsonRecord<T>) {
        if (!Consume('{')) return false;
        if (Consume('}')) return true;
        std::uint64_t seen = 0;
        std::string key;
        do {
            SkipSpace();
            if (!ReadString(key) || !Consume(':')) return false;
            FieldReader<T> fields{*this, key, false, true, seen};
            value.Fields(fields);
            // A member the record lacks would be lost at the next save: the caller decides.
            if (!fields.ok || !fields.matched) return false;
        } while (Consume(','));
        return Consume('}');
    } else {
        // Types with a form of their own: cut the value out and let the platform read it.
        SkipSpace();
        const std::size_t start = at_;
        if (!SkipValue(0)) return false;
        const platform::Json json = platform::Json::parse(text_.substr(start, at_ - start), nullptr, false);
        return !json.is_discarded() && platform::FromJson(json, value);
    }
}

// Reads `text` into a fresh `record` the fast way; false when the platform's reader must decide.
template <class T>
bool Read(std::string_view text, T& record) {
    return Reader(text).ReadAll(record);
}

// Finds a null element in a list of records, anywhere in `value`. A single record field may be
// null on purpose (a store without a client); an element of a list may not. The path is
// collected innermost first.
template <class T>
bool FindNullElement(T& value, std::vector<std::string>& reversedPath);

// "[3]", the step of a path into element 3 of a list.
std::string IndexStep(std::size_t index);

struct NullFinder {
    std::vector<std::string>& reversedPath;
    bool found = false;
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (found || !FindNullElement(field, reversedPath)) return;
        reversedPath.emplace_back(name);
        found = true;
    }
};

template <class T>
bool FindNullElement(T& value, std::vector<std::string>& reversedPath) {
    if constexpr (IsOwningPointer<T>::value) {
        return value != nullptr && FindNullElement(*value, reversedPath);
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        if constexpr (IsOwningPointer<Element>::value || IsVector<Element>::value ||
                      platform::JsonRecord<Element>) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                bool found = false;
                if constexpr (IsOwningPointer<Element>::value) found = value[i] == nullptr;
                if (found || FindNullElement(value[i], reversedPath)) {
                    reversedPath.push_back(IndexStep(i));
                    return true;
                }
            }
        }
        return false;
    } else if constexpr (platform::JsonRecord<T>) {
        NullFinder finder{reversedPath};
        value.Fields(finder);
        return finder.found;
    } else {
        return false;
    }
}

// Finds a member of `in` that `value` has no field for, anywhere in it: a record read from `in`
// would drop it at the next save. `value` must have been read from `in`, so its lists match the
// arrays. The path is collected innermost first, the unknown member's own name first of all.
template <class T>
bool FindUnknownMember(const platform::Json& in, T& value, std::vector<std::string>& reversedPath);

struct FieldNames {
    std::vector<std::string_view> names;
    template <class F>
    void operator()(std::string_view name, F&) {
        names.push_back(name);
    }
};

struct UnknownMemberFinder {
    const platform::Json& in;
    std::vector<std::string>& reversedPath;
    bool found = false;
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (found) return;
        const auto member = in.find(name);
        if (member == in.end() || !FindUnknownMember(*member, field, reversedPath)) return;
        reversedPath.emplace_back(name);
        found = true;
    }
};

template <class T>
bool FindUnknownMember(const platform::Json& in, T& value, std::vector<std::string>& reversedPath) {
    if constexpr (IsOwningPointer<T>::value) {
        return value != nullptr && FindUnknownMember(in, *value, reversedPath);
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        if constexpr (IsOwningPointer<Element>::value || IsVector<Element>::value ||
                      platform::JsonRecord<Element>) {
            if (!in.is_array() || in.size() != value.size()) return false;
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (FindUnknownMember(in[i], value[i], reversedPath)) {
                    reversedPath.push_back(IndexStep(i));
                    return true;
                }
            }
        }
        return false;
    } else if constexpr (platform::JsonRecord<T>) {
        if (!in.is_object()) return false;
        FieldNames fields;
        value.Fields(fields);
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (std::find(fields.names.begin(), fields.names.end(), it.key()) == fields.names.end()) {
                reversedPath.push_back(it.key());
                return true;
            }
        }
        UnknownMemberFinder finder{in, reversedPath};
        value.Fields(finder);
        return finder.found;
    } else {
        // Values with a form of their own are read whole or refused by their reader.
        return false;
    }
}

// The path of the first member that appears twice in one object of `text` (which must be JSON),
// or nothing: the platform's reader keeps the last and drops the other without a word.
std::optional<std::string> FindRepeatedMember(std::string_view text);

// "list[0].stack.itemData[3]" from the path FindNullElement collected.
std::string JoinPath(const std::vector<std::string>& reversedPath);

}  // namespace DataManagement::record_text
