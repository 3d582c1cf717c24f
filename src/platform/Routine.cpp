/*
 * Runs coroutines across frames. A wait stores the suspended handle and its condition in the
 * routine's shared state, and ResumeDue tests that condition once per call and resumes those that
 * are due. Awaited child routines use their caller's state, so a whole chain counts as one
 * routine. Ending or stopping destroys the outermost frame at once, while the list entry stays
 * until Compact.
 */
#include "platform/Routine.h"

#include <algorithm>

#include "platform/Component.h"

namespace platform {

// A child hands control straight back to the routine awaiting it. The outermost one only sets the
// flag and returns to Resume, which then destroys the frame.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    if (promise.caller) return promise.caller;
    if (promise.state) promise.state->finished = true;
    return std::noop_coroutine();
}

// The child needs the state before it runs, since its own waits write there. Returning its handle
// starts it at once, without a frame's delay.
std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle caller) noexcept {
    promise_type& promise = child.promise();
    promise.state = caller.promise().state;
    promise.caller = caller;
    return child;
}

bool RoutineHandle::IsRunning() const {
    const std::shared_ptr<RoutineState> state = state_.lock();
    return state && !state->finished && !state->stopped;
}

namespace {
RoutineState& StateOf(Routine::Handle caller) { return *caller.promise().state; }
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle caller) const noexcept {
    RoutineState& state = StateOf(caller);
    const FrameTime& time = state.scheduler->time();
    // This may be a nested child, so resuming continues at the innermost wait and not at the
    // outermost routine.
    state.current = caller;
    state.wait = {RoutineWait::Kind::Seconds, clock, time.Now(clock), seconds, time.frameCount, nullptr, nullptr};
}

void NextFrame::await_suspend(Routine::Handle caller) const noexcept {
    RoutineState& state = StateOf(caller);
    state.current = caller;
    state.wait = {RoutineWait::Kind::NextFrame, Clock::Game, 0.0, 0.0, state.scheduler->time().frameCount, nullptr,
                  nullptr};
}

void detail::SuspendUntil(Routine::Handle caller, void* predicate, bool (*test)(void*)) {
    RoutineState& state = StateOf(caller);
    state.current = caller;
    // Only the pointer is kept, so the predicate must stay alive until the wait ends.
    state.wait = {RoutineWait::Kind::Until, Clock::Game, 0.0, 0.0, state.scheduler->time().frameCount, predicate, test};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : routines_) {
        if (state->top) state->top.destroy();
        state->top = nullptr;
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    // Tested before Release, so a refused routine is still owned by the parameter.
    if (owner && !owner->CanRunRoutines()) return {};
    Routine::Handle top = routine.Release();
    if (!top) return {};
    auto state = std::make_shared<RoutineState>();
    state->scheduler = this;
    state->owner = owner;
    state->top = top;
    state->current = top;
    state->id = nextId_++;
    top.promise().state = state.get();
    routines_.push_back(state);
    if (owner) owner->routines_.push_back(state.get());
    RoutineHandle handle{state};
    // Runs the routine up to its first wait before Start returns. It is already registered by
    // then, so code inside it can stop it through its owner.
    Resume(*state);
    return handle;
}

bool RoutineScheduler::IsDue(const RoutineWait& wait) const {
    // A wait begun in frame 10 is due in frame 11 at the earliest, even with zero seconds or a
    // predicate that is already true.
    if (time_.frameCount <= wait.frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return wait.duration <= 0.0 || Elapsed(wait.start, wait.duration, time_.Now(wait.clock));
        case RoutineWait::Kind::Until:
            return wait.test(wait.predicate);
    }
    return true;
}

void RoutineScheduler::Resume(RoutineState& state) {
    // Cleared before resuming because the coroutine records its next wait during the call;
    // clearing afterwards would lose it.
    state.wait = {};
    state.running = true;
    state.current.resume();
    state.running = false;
    if (state.finished || state.stopped) Finish(state);
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this phase wait for the next frame's phase.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A resumed routine may start others and make the vector reallocate, hence the index. The
        // state itself is on the heap and does not move.
        RoutineState& state = *routines_[i];
        if (state.finished || state.stopped || !state.top) continue;
        if (IsDue(state.wait)) Resume(state);
    }
    if (needsCompaction_) Compact();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (const std::shared_ptr<RoutineState> state = handle.state_.lock()) StopState(*state);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    // Copy: stopping edits the owner's list.
    const std::vector<RoutineState*> owned = owner->routines_;
    for (RoutineState* state : owned) StopState(*state);
}

void RoutineScheduler::StopState(RoutineState& state) {
    if (state.finished || state.stopped) return;
    // Set before Finish, so a destructor in the frame that stops the same routine again returns
    // early.
    state.stopped = true;
    // A routine stopping itself is still on the stack; its frame goes when it suspends.
    if (!state.running) Finish(state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.owner) std::erase(state.owner->routines_, &state);
    state.owner = nullptr;
    if (state.top) {
        // Emptied before the destroy, so a nested call cannot destroy the frame twice.
        Routine::Handle top = std::exchange(state.top, nullptr);
        top.destroy();
    }
    state.finished = true;
    // Finished entries are swept at the end of the next routine phase, so stopping many
    // routines at once stays linear.
    needsCompaction_ = true;
}

void RoutineScheduler::Compact() {
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return !s->top; });
    needsCompaction_ = false;
}

std::size_t RoutineScheduler::runningCount() const {
    // A routine that stopped itself drops out of the count at once, though its frame lives until
    // it suspends.
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->top && !s->stopped; }));
}

}  // namespace platform
