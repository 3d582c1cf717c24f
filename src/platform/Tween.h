#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Handle.h"
#include "platform/Time.h"

namespace platform {

// Ease curves. Each maps 0 to 0 and 1 to 1 exactly, so a tween always lands on its end value.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    InCirc,
    OutCirc,
    InExpo,
    OutExpo,
    OutBack,
    InOutSine
};
// What a tween uses unless told otherwise; designers tune against it.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Eased progress for t in [0, 1]; t outside is clamped. OutBack overshoots in between.
float ApplyEase(Ease ease, float t);

// Restart plays every leg from start to end; Yoyo plays every other leg back to the start.
enum class LoopType { Restart, Yoyo };

class Tweens;
class SequenceTween;

// One running tween: its timing, options and callbacks. Subclasses say what is animated. Owned by
// Tweens, or by the sequence that drives it; game code holds a TweenHandle.
class Tween {
public:
    enum class State { Playing, Completed, Killed };

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Playing, and neither the animated object nor the linked one is gone.
    bool active() const { return state_ == State::Playing && !LostItsObject(); }
    // Past its delay: the start values have been read.
    bool begun() const { return begun_; }
    const void* target() const { return target_; }
    double duration() const { return duration_; }
    // Delay and all legs; a tween that loops forever counts one leg.
    double span() const;

protected:
    Tween() = default;

    // Reads the start values; called once, when the delay is over.
    virtual void Begin() {}
    // Sets the animated value for eased progress p (0 start, 1 end).
    virtual void Apply(float /*p*/) {}
    // Shows the tween `legTime` seconds into a leg. `silent` shows values without callbacks
    // (a sequence playing backwards). Plain tweens ease the time and Apply it.
    virtual void Show(double legTime, bool backward, bool silent);
    // A leg has just ended (sequences close it and rewind their children).
    virtual void EndLeg(bool /*wasBackward*/) {}
    // Makes a completed tween playable again for its sequence's next leg.
    virtual void Rewind();
    // Sequences pass kill-by-target on to the tweens they drive.
    virtual void KillTarget(const void* /*target*/, bool /*complete*/, int& /*count*/) {}

private:
    friend class Tweens;
    friend class TweenHandle;
    friend class SequenceTween;

    struct Position {
        std::int64_t leg;
        double legTime;
        bool finished;
    };

    // Plays the tween at `elapsed` seconds since it was created (or since its place in a
    // sequence): waits out the delay, reads the start values, shows the value, calls OnUpdate
    // and, at the end, OnComplete.
    void Drive(double elapsed);
    // Shows the value at `elapsed` without callbacks; only once begun.
    void Seek(double elapsed);
    void Kill(bool complete);
    void Start();
    void Complete();
    Position Locate(double local) const;
    bool IsBackward(std::int64_t leg) const { return loopType_ == LoopType::Yoyo && leg % 2 != 0; }
    bool LostItsObject() const { return (life_ && !life_->alive) || (link_ && !link_->alive); }
    double StartTime() const { return clock_ == Clock::Game ? startGame_ : startReal_; }

    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    std::shared_ptr<LifeToken> life_;  // the animated object, when there is one; never replaced
    std::shared_ptr<LifeToken> link_;  // SetLink
    const void* target_ = nullptr;
    double startGame_ = 0.0;
    double startReal_ = 0.0;
    double delay_ = 0.0;
    double duration_ = 0.0;
    double perSecond_ = 0.0;  // 1 / duration_, once begun: the hot loop multiplies
    std::int64_t leg_ = 0;
    int loops_ = 1;  // legs; -1 forever
    Ease ease_ = kDefaultEase;
    LoopType loopType_ = LoopType::Restart;
    Clock clock_ = Clock::Game;
    State state_ = State::Playing;
    bool begun_ = false;
    bool inSequence_ = false;
};

// A weak reference to a tween, like Handle: tests false once the tween has completed or was
// killed (also when its object was destroyed). The options chain:
//   tweens.Scale(t, 1.2f, 0.15).SetEase(Ease::OutExpo).OnComplete([=] { ... });
// Set them in the frame the tween is created, before it first runs.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    bool IsActive() const;
    // Active and past its delay.
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }
    // Stops it where it is; with `complete`, sets the end value and calls OnComplete first.
    void Kill(bool complete = false);
    void reset() { tween_.reset(); }

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(double seconds);
    // `count` legs (each one `duration` long); -1 loops until killed.
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    // After the end value is set; once.
    TweenHandle& OnComplete(std::function<void()> callback);
    // Every frame the tween sets a value, after setting it.
    TweenHandle& OnUpdate(std::function<void()> callback);
    // Killed, silently, once `object` is destroyed.
    TweenHandle& SetLink(const Object& object);
    // Clock::Real ignores the time scale.
    TweenHandle& SetClock(Clock clock);
    // The key of Tweens::Kill(target); transform and UI tweens already target what they animate.
    TweenHandle& SetTarget(const void* target);

protected:
    friend class Sequence;
    std::shared_ptr<Tween> Lock() const;

    std::weak_ptr<Tween> tween_;
};

}  // namespace platform
