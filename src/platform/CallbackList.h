#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace platform {

// An ordered list of operations that designers bind and code invokes (a stack's item-landed
// list, an unlock pad's onUnlocked). Operations run in the order they were added; one added while
// the list runs waits for the next Invoke, and Clear during a run stops the rest of that run.
template <class... Args>
class CallbackList {
public:
    using Operation = std::function<void(Args...)>;

    void Add(Operation operation) {
        if (!operation) {
            return;
        }
        entries_.push_back({std::move(operation), false});
        ++liveCount_;
    }

    void Invoke(const Args&... args) {
        const std::size_t count = entries_.size();
        ++invokeDepth_;
        for (std::size_t i = 0; i < count; ++i) {
            // Index, not iterator: an operation may add to the list while it runs, and a deque
            // keeps the running entry in place when it grows.
            if (entries_[i].removed) {
                continue;
            }
            entries_[i].operation(args...);
        }
        if (--invokeDepth_ == 0 && pendingErase_) {
            EraseRemoved();
        }
    }

    void Clear() {
        if (invokeDepth_ == 0) {
            entries_.clear();
        } else {
            // The running operation must stay alive until it returns.
            for (auto& entry : entries_) {
                entry.removed = true;
            }
            pendingErase_ = true;
        }
        liveCount_ = 0;
    }

    std::size_t size() const { return liveCount_; }
    bool empty() const { return liveCount_ == 0; }

private:
    struct Entry {
        Operation operation;
        bool removed = false;
    };

    void EraseRemoved() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
        pendingErase_ = false;
    }

    std::deque<Entry> entries_;
    std::size_t liveCount_ = 0;
    int invokeDepth_ = 0;
    bool pendingErase_ = false;
};

}  // namespace platform
