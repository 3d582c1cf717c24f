#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A stored value is either an int or a text. Reading it as the other kind gives the caller's
// default, so a key that changed kind between versions reads as absent instead of as garbage.
enum class StoredKind { Int, String };

// A value exactly as it is stored, for tools that show the store (`save dump --key`).
struct StoredValue {
    StoredKind kind = StoredKind::Int;
    int intValue = 0;         // set when kind is Int
    std::string stringValue;  // set when kind is String

    static StoredValue Int(int value) { return {StoredKind::Int, value, {}}; }
    static StoredValue String(std::string value) { return {StoredKind::String, 0, std::move(value)}; }

    bool operator==(const StoredValue&) const = default;
};

// One line of `save dump`. size is the byte length of a text; an int always counts as 8 bytes,
// the most an integer takes in the save file.
struct StoredEntry {
    using Kind = StoredKind;

    std::string key;
    Kind kind = Kind::Int;
    std::size_t size = 0;

    bool operator==(const StoredEntry&) const = default;
};

// Ints and texts under string keys. Writes are visible to reads at once but only reach
// persistent storage with Flush; whatever was not flushed is lost when the program ends.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<StoredValue> Get(std::string_view key) const = 0;
    // Every key in key order.
    virtual std::vector<StoredEntry> Entries() const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes every write so far durable. False when that failed; the writes then stay pending and
    // the next Flush tries again.
    virtual bool Flush() = 0;

    // Not virtual, so the defaults cannot differ between stores.
    int GetInt(std::string_view key, int defaultValue = 0) const {
        const std::optional<StoredValue> value = Get(key);
        return value && value->kind == StoredKind::Int ? value->intValue : defaultValue;
    }
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const {
        std::optional<StoredValue> value = Get(key);
        if (!value || value->kind != StoredKind::String)
            return std::string(defaultValue);
        return std::move(value->stringValue);
    }
};

}  // namespace platform
