#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {

// Shared between a channel and its subscriptions, so a subscription may outlive its channel
// (an object's own variable dies with the object) and still unsubscribe safely.
struct ChannelCore {
    struct Slot {
        std::uint64_t id = 0;
        bool removed = false;
    };
    std::vector<Slot> slots;
    std::uint64_t nextId = 1;
    int raiseDepth = 0;
    bool needsCompaction = false;

    virtual ~ChannelCore() = default;
    virtual void EraseRemoved() = 0;

    void Remove(std::uint64_t id) {
        for (auto& slot : slots) {
            if (slot.id == id && !slot.removed) {
                slot.removed = true;
                needsCompaction = true;
                break;
            }
        }
        if (raiseDepth == 0) EraseRemoved();
    }
};

}  // namespace detail

// Unsubscribes when it goes out of scope. Movable, not copyable. A default one holds nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ChannelCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    Subscription(Subscription&& other) noexcept : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ == 0) return;
        if (auto core = core_.lock()) core->Remove(id_);
        core_.reset();
        id_ = 0;
    }
    bool active() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::ChannelCore> core_;
    std::uint64_t id_ = 0;
};

// A named broadcast. Subscribers are called in subscription order; one removed during a raise is
// not called any more; one added during a raise waits for the next raise.
template <class... Args>
class Channel {
public:
    using Handler = std::function<void(const Args&...)>;

    Channel() : core_(std::make_shared<Core>()) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const std::uint64_t id = core_->nextId++;
        core_->slots.push_back({id, false});
        core_->handlers.push_back(std::move(handler));
        return Subscription(core_, id);
    }

    void Raise(const Args&... args) {
        // Keep the core alive even if a subscriber destroys the channel's owner.
        std::shared_ptr<Core> core = core_;
        const std::size_t count = core->slots.size();
        ++core->raiseDepth;
        for (std::size_t i = 0; i < count; ++i) {
            if (core->slots[i].removed) continue;
            core->handlers[i](args...);
        }
        if (--core->raiseDepth == 0 && core->needsCompaction) core->EraseRemoved();
    }

    std::size_t subscriberCount() const {
        std::size_t n = 0;
        for (const auto& slot : core_->slots) n += slot.removed ? 0 : 1;
        return n;
    }

private:
    struct Core final : detail::ChannelCore {
        // A deque keeps a running handler in place when a subscriber is added during a raise.
        std::deque<Handler> handlers;
        void EraseRemoved() override {
            std::size_t out = 0;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (slots[i].removed) continue;
                if (out != i) {
                    slots[out] = slots[i];
                    handlers[out] = std::move(handlers[i]);
                }
                ++out;
            }
            slots.resize(out);
            handlers.resize(out);
            needsCompaction = false;
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace platform
