#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"

namespace platform {
class Engine;
}

namespace app {

// The warning the window shows while the island in memory is newer than the one on disk; empty
// while saving works. A fixed text, so asking every frame costs nothing.
std::string_view SaveWarning(platform::Engine& engine);

// The run's store, passed through, with a count of the flushes that failed. The count lives
// with the caller: the last save happens as the engine, and the store with it, goes away, and
// the exit code must still know of it.
class SaveWatch final : public platform::KeyValueStore {
public:
    SaveWatch(std::unique_ptr<platform::KeyValueStore> store, int& failedFlushes)
        : store_(std::move(store)), failedFlushes_(&failedFlushes) {}

    bool HasKey(std::string_view key) const override { return store_->HasKey(key); }
    std::optional<platform::StoredValue> Get(std::string_view key) const override { return store_->Get(key); }
    std::vector<platform::StoredEntry> Entries() const override { return store_->Entries(); }

    void SetInt(std::string_view key, int value) override { store_->SetInt(key, value); }
    void SetString(std::string_view key, std::string_view value) override { store_->SetString(key, value); }
    void DeleteKey(std::string_view key) override { store_->DeleteKey(key); }
    void DeleteAll() override { store_->DeleteAll(); }

    bool Flush() override {
        const bool ok = store_->Flush();
        if (!ok) ++*failedFlushes_;
        return ok;
    }

private:
    std::unique_ptr<platform::KeyValueStore> store_;
    int* failedFlushes_;
};

}  // namespace app
