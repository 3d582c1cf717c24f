#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"

namespace platform {

// The store of headless runs and tests: nothing outlives the process. It counts flushes so a
// test can see that a save really flushed, and can be told to fail them.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    bool HasKey(std::string_view key) const override;
    std::optional<StoredValue> Get(std::string_view key) const override;
    std::vector<StoredEntry> Entries() const override;

    void SetInt(std::string_view key, int value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // Counts every call, failed or not.
    bool Flush() override;

    int flushCount() const { return flushCount_; }
    // What the following flushes return; true at first.
    void setFlushResult(bool ok) { flushResult_ = ok; }

private:
    std::map<std::string, StoredValue, std::less<>> values_;
    int flushCount_ = 0;
    bool flushResult_ = true;
};

}  // namespace platform
