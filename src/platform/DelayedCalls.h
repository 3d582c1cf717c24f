#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Handle.h"
#include "platform/Time.h"

namespace platform {

namespace detail {
struct DelayedCallState {
    std::function<void()> call;
    Clock clock = Clock::Game;
    double start = 0.0;
    double delay = 0.0;
    std::uint64_t frame = 0;
    std::shared_ptr<LifeToken> tie;  // dropped when the tied object is gone
    bool cancelled = false;
    bool done = false;
};
}  // namespace detail

// A pending delayed call; Cancel() drops it. Tests false once it has run or was dropped.
class DelayedCall {
public:
    DelayedCall() = default;
    explicit DelayedCall(std::weak_ptr<detail::DelayedCallState> state) : state_(std::move(state)) {}
    void Cancel();
    bool IsPending() const;
    explicit operator bool() const { return IsPending(); }

private:
    std::weak_ptr<detail::DelayedCallState> state_;
};

class DelayedCalls {
public:
    explicit DelayedCalls(const FrameTime& time) : time_(time) {}

    // Runs `call` once `seconds` have passed on the clock; never in the frame it was scheduled.
    DelayedCall After(double seconds, std::function<void()> call, Clock clock = Clock::Game,
                      const Object* tiedTo = nullptr);
    void RunDue();
    std::size_t pendingCount() const { return calls_.size(); }

private:
    const FrameTime& time_;
    std::vector<std::shared_ptr<detail::DelayedCallState>> calls_;
};

}  // namespace platform
