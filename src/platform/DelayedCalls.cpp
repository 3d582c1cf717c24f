/*
 * Keeps a list of calls to run later, each checked once per RunDue. The list owns the states and a
 * DelayedCall holds only a weak reference, so a handle may outlive its call. Cancelling and
 * finishing just set flags; RunDue removes such entries at its end.
 */
#include "platform/DelayedCalls.h"

#include <algorithm>

namespace platform {

void DelayedCall::Cancel() {
    // The entry stays in the list until the next RunDue, so pendingCount still includes it.
    if (auto state = state_.lock()) state->cancelled = true;
    state_.reset();
}

bool DelayedCall::IsPending() const {
    const auto state = state_.lock();
    return state && !state->cancelled && !state->done && (!state->tie || state->tie->alive);
}

DelayedCall DelayedCalls::After(double seconds, std::function<void()> call, Clock clock, const Object* tiedTo) {
    auto state = std::make_shared<detail::DelayedCallState>();
    state->call = std::move(call);
    state->clock = clock;
    state->start = time_.Now(clock);
    state->delay = seconds;
    state->frame = time_.frameCount;
    if (tiedTo) state->tie = tiedTo->life();
    calls_.push_back(state);
    return DelayedCall(state);
}

void DelayedCalls::RunDue() {
    // Calls scheduled by a running call wait for the next frame.
    const std::size_t count = calls_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Hold a reference: the call may schedule more and grow the list.
        const std::shared_ptr<detail::DelayedCallState> state = calls_[i];
        if (state->cancelled || state->done) continue;
        if (state->tie && !state->tie->alive) {
            state->cancelled = true;
            continue;
        }
        // Holds back even a zero delay: a call scheduled in frame 10 runs in frame 11 at the
        // earliest.
        if (time_.frameCount <= state->frame) continue;
        if (state->delay > 0.0 && !Elapsed(state->start, state->delay, time_.Now(state->clock))) continue;
        // Set before the call, so its handle already tests false while it runs.
        state->done = true;
        state->call();
    }
    // Done after the loop, since erasing inside it would shift the entries still to be visited.
    std::erase_if(calls_, [](const auto& s) { return s->cancelled || s->done; });
}

}  // namespace platform
