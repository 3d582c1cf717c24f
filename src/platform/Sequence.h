#pragma once

#include <functional>
#include <memory>

#include "platform/Tween.h"

namespace platform {

// A timeline of tweens and callbacks that plays as one tween. Create it with
// Tweens::CreateSequence() and fill it in the same frame:
//   seq.Append(countUp).AppendInterval(0.1).AppendCallback(showLevel).Append(pulse).Join(flash);
// A tween added to a sequence is driven by it (and no longer by Tweens): add tweens whose options
// are set and that have not run yet. Each one reads its start values when the sequence reaches it.
// Adding a tween that already runs, sits in another sequence or has ended does nothing; so does
// adding to a sequence that itself sits in a sequence (build nested ones inside out) or has begun.
// A tween that loops forever plays one leg inside a sequence.
class Sequence : public TweenHandle {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<Tween> sequence) : TweenHandle(std::move(sequence)) {}

    // At the current end of the sequence.
    Sequence& Append(const TweenHandle& tween);
    // At the same time as the last thing added (tween, interval or callback).
    Sequence& Join(const TweenHandle& tween);
    // At `seconds` from the start of the sequence.
    Sequence& Insert(double seconds, const TweenHandle& tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(double seconds, std::function<void()> callback);

    // The options of every tween, returning the sequence. Its legs are not eased.
    Sequence& SetDelay(double seconds);
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& OnUpdate(std::function<void()> callback);
    Sequence& SetLink(const Object& object);
    Sequence& SetClock(Clock clock);
    Sequence& SetTarget(const void* target);

    // The length of one leg so far.
    double duration() const;
};

namespace detail {
// The sequence's tween, for Tweens to own.
std::shared_ptr<Tween> MakeSequenceTween();
}  // namespace detail

}  // namespace platform
