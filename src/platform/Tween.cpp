/*
 * Turns elapsed seconds into eased values for one tween and fires its callbacks. Drive waits out
 * the delay, calls Start once, has Locate find the leg and the time within it, and passes both to
 * Show; then come OnUpdate and, at the end, Complete. It tests state_ again after EndLeg, Show and
 * OnUpdate, since code run there may kill the tween. TweenHandle reaches the tween through a weak
 * pointer, so calls on a freed one do nothing.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace platform {

// A NaN fails the first test and gives 0. Without the end tests OutExpo would stop at 1 - 2^-10,
// about 0.999, and InExpo would start at about 0.001.
float ApplyEase(Ease ease, float t) {
    // The end points are returned as they are: several formulas only come close to them.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InExpo:
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        // Goes past 1 before settling: at t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425,
        // about 1.088.
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Tween

double Tween::span() const {
    return delay_ + duration_ * (loops_ > 0 ? loops_ : 1);
}

// Time is reversed before easing, so a Yoyo leg retraces the forward curve: with OutQuad, a
// quarter into the way back p is 0.75 and the value 0.9375.
void Tween::Show(double legTime, bool backward, bool) {
    // Converting to float rounds a product a hair below 1 up to exactly 1.
    double p = duration_ > 0.0 ? legTime * perSecond_ : 1.0;
    if (backward) p = 1.0 - p;
    Apply(ApplyEase(ease_, static_cast<float>(p)));
}

// A killed tween stays killed. begun_ is kept, so the next leg reuses the start values already
// read.
void Tween::Rewind() {
    if (state_ == State::Completed) state_ = State::Playing;
    leg_ = 0;
}

Tween::Position Tween::Locate(double local) const {
    // A zero-length tween plays one leg and is at its end at once.
    if (!(duration_ > 0.0)) return {0, 0.0, true};
    // `local` is never negative, so truncating is flooring (and much cheaper).
    const double scaled = (local + kTimeEpsilon) * perSecond_;
    if (loops_ > 0 && scaled >= loops_) return {loops_ - 1, duration_, true};
    // The epsilon lets a time a hair short of a boundary count as reaching it; legTime may then be
    // slightly negative, which the test below catches. With 2 s legs, local 2 shows leg 0 at 2 s
    // and local 2.1 shows leg 1 at 0.1 s.
    const auto legs = static_cast<std::int64_t>(scaled);
    const double legTime = local - static_cast<double>(legs) * duration_;
    // The frame a leg ends on shows its end value; the next leg shows from the next frame.
    if (legs >= 1 && legTime <= kTimeEpsilon) return {legs - 1, duration_, false};
    return {legs, std::clamp(legTime, 0.0, duration_), false};
}

void Tween::Drive(double elapsed) {
    if (state_ != State::Playing) return;
    if (LostItsObject()) {
        state_ = State::Killed;
        return;
    }
    if (!begun_) {
        if (elapsed < delay_ - kTimeEpsilon) return;
        Start();
    }
    const Position at = Locate(std::max(0.0, elapsed - delay_));
    if (at.leg != leg_) {
        EndLeg(IsBackward(leg_));
        leg_ = at.leg;
        if (state_ != State::Playing) return;
    }
    Show(at.legTime, IsBackward(at.leg), false);
    // Apply may call a game setter that kills this tween; OnUpdate and OnComplete must then stay
    // silent.
    if (state_ != State::Playing) return;
    if (onUpdate_) onUpdate_();
    if (at.finished && state_ == State::Playing) Complete();
}

void Tween::Seek(double elapsed) {
    if (state_ == State::Killed || !begun_) return;
    if (LostItsObject()) {
        state_ = State::Killed;
        return;
    }
    const Position at = Locate(std::max(0.0, elapsed - delay_));
    Show(at.legTime, IsBackward(at.leg), true);
}

void Tween::Kill(bool complete) {
    if (state_ != State::Playing) return;
    if (!complete || LostItsObject()) {
        state_ = State::Killed;
        return;
    }
    // Start reads the start values and sets perSecond_, which Show needs; what is left of the
    // delay is skipped.
    if (!begun_) Start();
    // The end of the last leg; a tween that loops forever ends where its first leg does.
    const std::int64_t last = loops_ > 0 ? loops_ - 1 : 0;
    if (last != leg_) {
        EndLeg(IsBackward(leg_));
        leg_ = last;
        if (state_ != State::Playing) return;
    }
    // A Yoyo tween of two legs ends on a backward one, so completing it sets the start value.
    Show(duration_, IsBackward(last), false);
    if (state_ == State::Playing) Complete();
}

void Tween::Start() {
    // Set before Begin, which can run game code: a Kill from there must not start the tween twice.
    begun_ = true;
    // The length is fixed from here on (a running sequence takes no more entries).
    perSecond_ = duration_ > 0.0 ? 1.0 / duration_ : 0.0;
    Begin();
}

void Tween::Complete() {
    state_ = State::Completed;
    // Moved out first: the callback may give the tween a new one.
    if (std::function<void()> done = std::exchange(onComplete_, nullptr)) done();
}

// ---------------------------------------------------------------------------------------------
// TweenHandle

std::shared_ptr<Tween> TweenHandle::Lock() const {
    return tween_.lock();
}

bool TweenHandle::IsActive() const {
    const auto tween = tween_.lock();
    return tween && tween->active();
}

bool TweenHandle::IsPlaying() const {
    const auto tween = tween_.lock();
    return tween && tween->active() && tween->begun();
}

void TweenHandle::Kill(bool complete) {
    if (const auto tween = tween_.lock()) tween->Kill(complete);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (const auto tween = tween_.lock()) tween->ease_ = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
    // Ignored once begun, since Drive subtracts the delay from the elapsed time and a new one
    // would make the value jump.
    if (const auto tween = tween_.lock(); tween && !tween->begun_)
        tween->delay_ = seconds > 0.0 ? seconds : 0.0;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    if (const auto tween = tween_.lock()) {
        tween->loops_ = count < 0 ? -1 : std::max(count, 1);
        tween->loopType_ = type;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (const auto tween = tween_.lock()) tween->onComplete_ = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (const auto tween = tween_.lock()) tween->onUpdate_ = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetLink(const Object& object) {
    if (const auto tween = tween_.lock()) tween->link_ = object.life();
    return *this;
}

TweenHandle& TweenHandle::SetClock(Clock clock) {
    if (const auto tween = tween_.lock()) tween->clock_ = clock;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const void* target) {
    if (const auto tween = tween_.lock()) tween->target_ = target;
    return *this;
}

}  // namespace platform
