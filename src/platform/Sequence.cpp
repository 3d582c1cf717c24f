/*
 * Plays a list of tweens and callbacks as one tween. The chainable calls of Sequence lock its
 * handle and add entries to a SequenceTween, which takes them only until it has begun and sorts
 * them in Begin. From then on the sequence's leg time sets the position of the children: forward
 * play drives them and fires callbacks, while backward or silent play only seeks values. After
 * each leg the children are rewound for the next one, unless the sequence ended meanwhile.
 */
#include "platform/Sequence.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

// The tween behind a Sequence: entries placed on a timeline, driven by the sequence's own time.
class SequenceTween final : public Tween {
public:
    // Closed once a parent has taken this sequence, because the parent has already counted its
    // span.
    bool editable() const { return state_ == State::Playing && !begun_ && !inSequence_; }
    double lastAt() const { return lastAt_; }

    void Add(double at, const std::shared_ptr<Tween>& child) {
        // Tested before anything changes, so a refused child keeps its loops and the timeline its
        // length.
        if (!editable() || !child || child.get() == this || child->inSequence_ || child->begun_ ||
            child->state_ != State::Playing) {
            return;
        }
        child->inSequence_ = true;
        // Must come before span() is read below, so that an endless child adds one finite leg.
        if (child->loops_ < 0) child->loops_ = 1;
        at = std::max(at, 0.0);
        entries_.push_back({at, child, {}, false});
        // The last thing added, not the latest in time: after a tween at 3, an Insert at 1 makes
        // Join use 1.
        lastAt_ = at;
        duration_ = std::max(duration_, at + child->span());
    }

    void AddCallback(double at, std::function<void()> callback) {
        if (!editable()) return;
        at = std::max(at, 0.0);
        entries_.push_back({at, nullptr, std::move(callback), false});
        lastAt_ = at;
        // A callback past the end lengthens the leg: at 2 in an empty sequence it makes the
        // duration 2.
        duration_ = std::max(duration_, at);
    }

    void AddInterval(double seconds) {
        if (!editable()) return;
        // With duration 1, an interval of 0.5 leaves lastAt_ at 1 and the duration at 1.5, so Join
        // starts with the interval and Append after it.
        lastAt_ = duration_;
        duration_ += std::max(seconds, 0.0);
    }

protected:
    void Begin() override {
        // Timeline order; what was added first goes first among equals.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.at < b.at; });
    }

    void Show(double legTime, bool backward, bool silent) override {
        // A backward leg of length 2 shows position 1.5 at leg time 0.5.
        const double at = backward ? duration_ - legTime : legTime;
        if (backward || silent) {
            SeekChildren(at);
        } else {
            DriveChildren(at);
        }
    }

    void EndLeg(bool wasBackward) override {
        // Finish the leg that ended (its last tweens complete, its last callbacks run), then
        // make every child playable for the next one.
        if (wasBackward) {
            SeekChildren(0.0);
        } else {
            DriveChildren(duration_);
        }
        if (state_ != State::Playing) return;
        // Clears the fired flags too, so callbacks run again in the next forward leg.
        RewindChildren();
    }

    void Rewind() override {
        Tween::Rewind();
        RewindChildren();
    }

    // A matching child counts once and is not searched further; a nested sequence that does not
    // match searches its own entries.
    void KillTarget(const void* target, bool complete, int& count) override {
        for (Entry& entry : entries_) {
            if (!entry.tween || !entry.tween->active()) continue;
            if (entry.tween->target_ == target) {
                entry.tween->Kill(complete);
                ++count;
            } else {
                entry.tween->KillTarget(target, complete, count);
            }
        }
    }

private:
    struct Entry {
        double at;
        std::shared_ptr<Tween> tween;  // null for a callback
        std::function<void()> callback;
        bool fired;
    };

    void DriveChildren(double time) {
        // Index loop: nothing is added once the sequence runs, but a callback may kill it.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            // The tolerance lets an entry at the very end run despite rounding, so the time passed
            // to a child can be a hair below zero.
            if (entry.at > time + kTimeEpsilon) continue;
            if (entry.tween) {
                entry.tween->Drive(time - entry.at);
            } else if (!entry.fired) {
                // Set before the call, so a callback that leads back here cannot fire itself
                // again.
                entry.fired = true;
                if (entry.callback) entry.callback();
            }
            if (state_ != State::Playing) return;
        }
    }

    // Values only. What has not started yet shows its start (latest first), then what has
    // started shows its value in timeline order, so the latest running tween of a value wins.
    void SeekChildren(double time) {
        // With tweens of one value at 1 and 3, time 2 first seeks the later one to 0, then the
        // earlier one to 1, whose value stays.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->tween && it->at > time + kTimeEpsilon) it->tween->Seek(0.0);
        }
        for (Entry& entry : entries_) {
            if (entry.tween && entry.at <= time + kTimeEpsilon) entry.tween->Seek(time - entry.at);
        }
    }

    void RewindChildren() {
        for (Entry& entry : entries_) {
            entry.fired = false;
            if (entry.tween) entry.tween->Rewind();
        }
    }

    std::vector<Entry> entries_;
    double lastAt_ = 0.0;
};

namespace detail {
std::shared_ptr<Tween> MakeSequenceTween() {
    return std::make_shared<SequenceTween>();
}
}  // namespace detail

namespace {
SequenceTween* AsSequence(const std::shared_ptr<Tween>& tween) {
    // The cast is unchecked: a Sequence must wrap only a tween from MakeSequenceTween().
    return static_cast<SequenceTween*>(tween.get());
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    // The duration is read before Add extends it, so the tween starts at the old end.
    if (const auto self = Lock()) AsSequence(self)->Add(self->duration(), tween.Lock());
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (const auto self = Lock()) {
        SequenceTween* sequence = AsSequence(self);
        sequence->Add(sequence->lastAt(), tween.Lock());
    }
    return *this;
}

Sequence& Sequence::Insert(double seconds, const TweenHandle& tween) {
    if (const auto self = Lock()) AsSequence(self)->Add(seconds, tween.Lock());
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    if (const auto self = Lock()) AsSequence(self)->AddInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (const auto self = Lock()) AsSequence(self)->AddCallback(self->duration(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(double seconds, std::function<void()> callback) {
    if (const auto self = Lock()) AsSequence(self)->AddCallback(seconds, std::move(callback));
    return *this;
}

// This and the setters below hide those of TweenHandle to return Sequence&, so a chain can go on
// with Append or Join.
Sequence& Sequence::SetDelay(double seconds) {
    TweenHandle::SetDelay(seconds);
    return *this;
}

Sequence& Sequence::SetLoops(int count, LoopType type) {
    TweenHandle::SetLoops(count, type);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    TweenHandle::OnComplete(std::move(callback));
    return *this;
}

Sequence& Sequence::OnUpdate(std::function<void()> callback) {
    TweenHandle::OnUpdate(std::move(callback));
    return *this;
}

Sequence& Sequence::SetLink(const Object& object) {
    TweenHandle::SetLink(object);
    return *this;
}

Sequence& Sequence::SetClock(Clock clock) {
    TweenHandle::SetClock(clock);
    return *this;
}

Sequence& Sequence::SetTarget(const void* target) {
    TweenHandle::SetTarget(target);
    return *this;
}

double Sequence::duration() const {
    const auto self = Lock();
    return self ? self->duration() : 0.0;
}

}  // namespace platform
