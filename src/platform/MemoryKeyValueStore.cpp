/*
 * Keeps values in a container in memory, where a write replaces whatever the key held, even a
 * value of the other kind. Flush stores nothing: it counts the call and answers with flushResult_.
 */
#include "platform/MemoryKeyValueStore.h"

namespace platform {

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<StoredValue> MemoryKeyValueStore::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::vector<StoredEntry> MemoryKeyValueStore::Entries() const {
    std::vector<StoredEntry> entries;
    entries.reserve(values_.size());
    // Nothing is sorted here, so the promised key order rests on values_ iterating in that order.
    for (const auto& [key, value] : values_) {
        const std::size_t size = value.kind == StoredKind::Int ? 8 : value.stringValue.size();
        entries.push_back({key, value.kind, size});
    }
    return entries;
}

void MemoryKeyValueStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), StoredValue::Int(value));
}

void MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), StoredValue::String(std::string(value)));
}

void MemoryKeyValueStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // Deleting an absent key does nothing; erasing the end iterator would be undefined.
    if (it != values_.end())
        values_.erase(it);
}

void MemoryKeyValueStore::DeleteAll() {
    values_.clear();
}

bool MemoryKeyValueStore::Flush() {
    // Counted whatever the result, so a flush that reports failure counts too.
    ++flushCount_;
    return flushResult_;
}

}  // namespace platform
