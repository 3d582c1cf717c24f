#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Time.h"

namespace platform {

class Component;
class RoutineScheduler;
struct RoutineState;

// A routine: a coroutine that a component (or the engine) runs across frames.
//   Routine SpawnProgress() { while (true) { co_await WaitSeconds(1); ... } }
//   StartRoutine(SpawnProgress());
// A routine object that is never started or awaited does nothing.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;       // the started routine this frame belongs to
        std::coroutine_handle<> caller;      // the routine awaiting this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    // Awaiting a routine runs it at once until it suspends; the caller resumes the moment it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle caller) noexcept;
        void await_resume() const noexcept {}
        ~Awaiter() {
            if (child) child.destroy();
        }
    };

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Awaiter operator co_await() && noexcept { return Awaiter{std::exchange(handle_, nullptr)}; }
    Handle Release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, NextFrame, Until };
    Kind kind = Kind::None;
    Clock clock = Clock::Game;
    double start = 0.0;
    double duration = 0.0;
    std::uint64_t frame = 0;  // the frame it suspended in; it never resumes in that frame
    void* predicate = nullptr;
    bool (*test)(void*) = nullptr;
};

struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> current;
    RoutineWait wait;
    std::uint64_t id = 0;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

// A started routine; tests false once it has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    void reset() { state_.reset(); }

private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineState> state_;
};

// Awaitables. Each one records the wait on the routine that awaits it.
struct WaitSeconds {
    explicit WaitSeconds(double seconds, Clock clock = Clock::Game) : seconds(seconds), clock(clock) {}
    double seconds;
    Clock clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle caller) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds : WaitSeconds {
    explicit WaitRealSeconds(double seconds) : WaitSeconds(seconds, Clock::Real) {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle caller) const noexcept;
    void await_resume() const noexcept {}
};

namespace detail {
void SuspendUntil(Routine::Handle caller, void* predicate, bool (*test)(void*));
}

// Tests at once and goes on without suspending when true; otherwise tests once per frame.
// The test must capture only pointers and plain values: GCC 12 destroys a temporary argument of
// a co_await expression twice, so a captured Handle or shared_ptr would be released twice.
template <class Predicate>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<Predicate>,
                  "WaitUntil: capture only pointers and plain values (see the comment above)");
    explicit WaitUntil(Predicate predicate) : predicate(std::move(predicate)) {}
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle caller) {
        detail::SuspendUntil(caller, &predicate, [](void* p) { return static_cast<bool>((*static_cast<Predicate*>(p))()); });
    }
    void await_resume() const noexcept {}
};

// Runs the started routines of one engine in a stable order: the order they were started.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& time) : time_(time) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the first segment before it returns. The owner may be null (an engine-level routine);
    // an owner that cannot run routines now (see Component::StartRoutine) gets an empty handle.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(const Component* owner);

    // The routine phase of a frame: resumes every routine whose wait has ended.
    void ResumeDue();

    const FrameTime& time() const { return time_; }
    std::size_t runningCount() const;

private:
    bool IsDue(const RoutineWait& wait) const;
    void Resume(RoutineState& state);
    void StopState(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();

    const FrameTime& time_;
    std::vector<std::shared_ptr<RoutineState>> routines_;  // start order
    std::uint64_t nextId_ = 1;
    bool needsCompaction_ = false;
};

}  // namespace platform
