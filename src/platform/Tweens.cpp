/*
 * Creates tweens and runs them once per Advance. The factory methods build a subclass that
 * supplies Begin and Apply, while the Tween base does the timing; Add stamps the start times and
 * parks the tween in pending_. Advance moves pending_ into tweens_, drives each tween that no
 * sequence has taken over, then drops the ones that are done. Kill, KillAll and the queries look
 * through both lists, so a tween counts from the moment it is created.
 */
#include "platform/Tweens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace platform {

namespace {

// Exact at both ends: x * (1 - p) + y * p.
template <class T>
T Blend(const T& from, const T& to, float p) {
    return glm::mix(from, to, p);
}

// glm's slerp turns the shorter way; the end points are kept exact.
glm::quat Blend(const glm::quat& from, const glm::quat& to, float p) {
    if (p == 0.0f) return from;
    // slerp may negate one end to take the shorter way, so at 1 it could return -to: the same
    // rotation in other numbers.
    if (p == 1.0f) return to;
    return glm::slerp(from, to, p);
}

// A transform property as the pair that reads and writes it: Transform's own accessors, or the
// free functions below for a part of one. Both are fixed at compile time, so the per-frame call is
// as direct as a hand-written one.
template <auto Get, auto Set>
class TransformTween final : public Tween {
public:
    using Value = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const Transform&>>;
    TransformTween(Transform& transform, const Value& end) : transform_(&transform), end_(end) {}

protected:
    void Begin() override { start_ = std::invoke(Get, *transform_); }
    void Apply(float p) override { std::invoke(Set, *transform_, Blend(start_, end_, p)); }

private:
    // Held raw: Drive, Seek and Kill check the game object's life token, which AddTransformTween
    // has Add store, before they use it.
    Transform* transform_;
    // A copy even where the getter returns a reference, such as localPosition, because Apply
    // overwrites the value that reference would show.
    Value start_{};
    Value end_;
};

// The local height alone, so that x and z stay free for other code.
float LocalY(const Transform& t) {
    return t.localPosition().y;
}
void SetLocalY(Transform& t, float y) {
    glm::vec3 position = t.localPosition();
    position.y = y;
    t.SetLocalPosition(position);
}

using WorldPosition = TransformTween<&Transform::position, &Transform::SetPosition>;
using LocalPosition = TransformTween<&Transform::localPosition, &Transform::SetLocalPosition>;
using LocalHeight = TransformTween<&LocalY, &SetLocalY>;
using WorldRotation = TransformTween<&Transform::rotation, &Transform::SetRotation>;
using LocalRotation = TransformTween<&Transform::localRotation, &Transform::SetLocalRotation>;
using LocalScale = TransformTween<&Transform::localScale, &Transform::SetLocalScale>;

// Animates a value behind two functions: get runs once, in Begin, and set on every Apply. Neither
// is tested here because To turns empty ones away.
template <TweenValue T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> get, std::function<void(const T&)> set, const T& end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}

protected:
    void Begin() override { start_ = get_(); }
    void Apply(float p) override { set_(Blend(start_, end_, p)); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T start_{};
    T end_;
};

// Reports whole numbers, calling onStep only when the rounded value changes. An ease that
// overshoots shows here too: 0 to 100 with OutBack gives 109 halfway.
class CountTween final : public Tween {
public:
    CountTween(int from, int to, std::function<void(int)> onStep)
        : from_(from), to_(to), last_(from), onStep_(std::move(onStep)) {}

protected:
    void Begin() override {
        last_ = from_;
        if (onStep_) onStep_(from_);
    }
    void Apply(float p) override {
        // Worked out in double, as float can't hold every int above 2^24, and without to_ - from_,
        // which could overflow int.
        const double blend = static_cast<double>(from_) * (1.0 - p) + static_cast<double>(to_) * p;
        const int value = static_cast<int>(std::lround(blend));
        if (value == last_) return;
        last_ = value;
        if (onStep_) onStep_(value);
    }

private:
    int from_;
    int to_;
    int last_;
    std::function<void(int)> onStep_;
};

class WaitTween final : public Tween {};

}  // namespace

Tweens::Tweens(const FrameTime& time) : time_(time) {
    tweens_.reserve(1024);
    pending_.reserve(256);
}

Tweens::~Tweens() = default;

TweenHandle Tweens::Add(std::shared_ptr<Tween> tween, double seconds, const void* target,
                        const Object* owner) {
    // Both clocks are stamped because SetClock may pick either one later.
    tween->startGame_ = time_.time;
    tween->startReal_ = time_.realTime;
    // Negative and NaN lengths become 0; Locate then reports the end at once.
    tween->duration_ = seconds > 0.0 ? seconds : 0.0;
    tween->target_ = target;
    if (owner) tween->life_ = owner->life();
    TweenHandle handle(tween);
    pending_.push_back(std::move(tween));
    return handle;
}

TweenHandle Tweens::AddTransformTween(std::shared_ptr<Tween> tween, Transform& transform, double seconds) {
    return Add(std::move(tween), seconds, &transform, &transform.gameObject());
}

// Both ends are world points, so a parent that moves meanwhile doesn't bend the path; the path of
// LocalMove rides along with the parent.
TweenHandle Tweens::Move(Transform& transform, const glm::vec3& worldPosition, double seconds) {
    return AddTransformTween(std::make_shared<WorldPosition>(transform, worldPosition), transform, seconds);
}

TweenHandle Tweens::LocalMove(Transform& transform, const glm::vec3& localPosition, double seconds) {
    return AddTransformTween(std::make_shared<LocalPosition>(transform, localPosition), transform, seconds);
}

TweenHandle Tweens::LocalMoveY(Transform& transform, float localY, double seconds) {
    return AddTransformTween(std::make_shared<LocalHeight>(transform, localY), transform, seconds);
}

TweenHandle Tweens::Rotate(Transform& transform, const glm::quat& worldRotation, double seconds) {
    // slerp needs unit quaternions, and Blend returns this end unchanged at 1.
    return AddTransformTween(std::make_shared<WorldRotation>(transform, glm::normalize(worldRotation)),
                             transform, seconds);
}

TweenHandle Tweens::LocalRotate(Transform& transform, const glm::quat& localRotation, double seconds) {
    return AddTransformTween(std::make_shared<LocalRotation>(transform, glm::normalize(localRotation)),
                             transform, seconds);
}

TweenHandle Tweens::Scale(Transform& transform, const glm::vec3& localScale, double seconds) {
    return AddTransformTween(std::make_shared<LocalScale>(transform, localScale), transform, seconds);
}

template <TweenValue T>
TweenHandle Tweens::To(std::type_identity_t<std::function<T()>> get,
                       std::type_identity_t<std::function<void(const T&)>> set, const T& end, double seconds,
                       const Object* owner) {
    // An empty handle accepts every option call and ignores it, so callers can chain without a
    // test.
    if (!get || !set) return {};
    return Add(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end), seconds, nullptr, owner);
}

// The body of To lives here, so other source files can link only against the types instantiated in
// these lines; another value type needs a line of its own.
template TweenHandle Tweens::To<float>(std::function<float()>, std::function<void(const float&)>,
                                       const float&, double, const Object*);
template TweenHandle Tweens::To<glm::vec2>(std::function<glm::vec2()>, std::function<void(const glm::vec2&)>,
                                           const glm::vec2&, double, const Object*);
template TweenHandle Tweens::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(const glm::vec3&)>,
                                           const glm::vec3&, double, const Object*);
template TweenHandle Tweens::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(const glm::vec4&)>,
                                           const glm::vec4&, double, const Object*);

TweenHandle Tweens::Count(int from, int to, double seconds, std::function<void(int)> onStep) {
    return Add(std::make_shared<CountTween>(from, to, std::move(onStep)), seconds, nullptr, nullptr);
}

// Even with 0 seconds the callback doesn't run inside this call; it waits for an Advance, or for a
// Kill that completes the tween.
TweenHandle Tweens::After(double seconds, std::function<void()> callback) {
    TweenHandle handle = Add(std::make_shared<WaitTween>(), seconds, nullptr, nullptr);
    handle.OnComplete(std::move(callback));
    return handle;
}

Sequence Tweens::CreateSequence() {
    std::shared_ptr<Tween> sequence = detail::MakeSequenceTween();
    const std::weak_ptr<Tween> weak = sequence;
    Add(std::move(sequence), 0.0, nullptr, nullptr);
    return Sequence(weak);
}

int Tweens::Kill(const void* target, bool complete) {
    // Count and After tweens start with a null target, and without this test a null argument would
    // end them all.
    if (!target) return 0;
    int count = 0;
    // Only the tweens there now: a completion callback may start new ones (a pulse that chains
    // itself would otherwise never let go), and they live on.
    const std::size_t counts[] = {tweens_.size(), pending_.size()};
    std::vector<std::shared_ptr<Tween>>* lists[] = {&tweens_, &pending_};
    for (int l = 0; l < 2; ++l) {
        for (std::size_t i = 0; i < counts[l]; ++i) {
            // Refers to the tween itself, not to its slot: a callback may add to pending_ and move
            // its slots, but the tween stays where it is.
            Tween& tween = *(*lists[l])[i];
            if (tween.inSequence_ || !tween.active()) continue;
            if (tween.target_ == target) {
                tween.Kill(complete);
                ++count;
            } else {
                // A sequence whose own target differs passes the kill on to the tweens it drives,
                // which the inSequence_ test skips here; for plain tweens this does nothing.
                tween.KillTarget(target, complete, count);
            }
        }
    }
    return count;
}

int Tweens::KillAll(bool complete) {
    int count = 0;
    // As in Kill: tweens started by completion callbacks live on.
    const std::size_t counts[] = {tweens_.size(), pending_.size()};
    std::vector<std::shared_ptr<Tween>>* lists[] = {&tweens_, &pending_};
    for (int l = 0; l < 2; ++l) {
        for (std::size_t i = 0; i < counts[l]; ++i) {
            Tween& tween = *(*lists[l])[i];
            if (tween.inSequence_ || !tween.active()) continue;
            tween.Kill(complete);
            ++count;
        }
    }
    return count;
}

// Tweens driven by a sequence are left out: a transform moved only by one of them gives false,
// unless the sequence itself has that target.
bool Tweens::IsTweening(const void* target) const {
    if (!target) return false;
    for (const auto* list : {&tweens_, &pending_}) {
        for (const auto& tween : *list) {
            if (!tween->inSequence_ && tween->active() && tween->target_ == target) return true;
        }
    }
    return false;
}

std::size_t Tweens::activeCount() const {
    std::size_t count = 0;
    for (const auto* list : {&tweens_, &pending_}) {
        for (const auto& tween : *list) {
            if (!tween->inSequence_ && tween->active()) ++count;
        }
    }
    return count;
}

void Tweens::Advance() {
    if (!pending_.empty()) {
        tweens_.insert(tweens_.end(), std::make_move_iterator(pending_.begin()),
                       std::make_move_iterator(pending_.end()));
        pending_.clear();
    }
    // New tweens go to pending_ during the loop, so the list does not move under it.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens_[i];
        if (tween.inSequence_) continue;
        // Elapsed time is taken afresh from the creation stamp rather than summed, so rounding
        // doesn't build up: 12.5 less 12 is 0.5 s.
        tween.Drive(time_.Now(tween.clock_) - tween.StartTime());
    }
    // Runs after the loop so that the indices hold. Tweens taken over by a sequence leave this
    // list too, as the sequence drives them from then on.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& tween) {
        return tween->inSequence_ || tween->state_ != Tween::State::Playing;
    });
}

}  // namespace platform
