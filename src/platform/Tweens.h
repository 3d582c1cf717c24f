#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace platform {

class Transform;

// The values the generic To can blend.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> ||
    std::same_as<T, glm::vec4>;

// The engine's tweens: creates them, advances them in the tween phase of the frame (after the
// routines and delayed calls) and kills them by target. A tween counts from the time of the frame
// that created it and first runs in that frame's tween phase; one created by a tween callback,
// which runs inside the phase, first runs in the next frame. After `seconds` (the engine's wait
// rule) it sets exactly its end value and then calls OnComplete; a zero-length one does so the
// first time it runs. Tweens on a transform or a UI element are targeted at it and die with it.
class Tweens {
public:
    explicit Tweens(const FrameTime& time);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // --- Transforms -----------------------------------------------------------------------------
    TweenHandle Move(Transform& transform, const glm::vec3& worldPosition, double seconds);
    TweenHandle LocalMove(Transform& transform, const glm::vec3& localPosition, double seconds);
    // The local height only; x and z stay free for other code.
    TweenHandle LocalMoveY(Transform& transform, float localY, double seconds);
    // Along the shortest way.
    TweenHandle Rotate(Transform& transform, const glm::quat& worldRotation, double seconds);
    TweenHandle LocalRotate(Transform& transform, const glm::quat& localRotation, double seconds);
    TweenHandle Scale(Transform& transform, const glm::vec3& localScale, double seconds);
    TweenHandle Scale(Transform& transform, float uniformScale, double seconds) {
        return Scale(transform, glm::vec3(uniformScale), seconds);
    }

    // --- Anything else ----------------------------------------------------------------------------
    // Any value through a getter and a setter; colours and fades are built on it. `owner` is the
    // object the two touch: the tween dies with it. Without a getter or setter: an empty handle.
    template <TweenValue T>
    TweenHandle To(std::type_identity_t<std::function<T()>> get,
                   std::type_identity_t<std::function<void(const T&)>> set, const T& end, double seconds,
                   const Object* owner = nullptr);
    // Counts from `from` to `to` in whole numbers: `onStep` gets `from` when the tween begins, then
    // every new rounded value, `to` last.
    TweenHandle Count(int from, int to, double seconds, std::function<void(int)> onStep);
    // A tween of nothing: calls `callback` once `seconds` have passed.
    TweenHandle After(double seconds, std::function<void()> callback);
    Sequence CreateSequence();

    // --- Control --------------------------------------------------------------------------------
    // Every tween of `target`, those inside sequences too; returns how many were killed.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const void* target) const;
    // Tweens not inside a sequence that have not ended.
    std::size_t activeCount() const;

    // The tween phase of a frame; the engine calls it.
    void Advance();

private:
    TweenHandle Add(std::shared_ptr<Tween> tween, double seconds, const void* target, const Object* owner);
    TweenHandle AddTransformTween(std::shared_ptr<Tween> tween, Transform& transform, double seconds);

    const FrameTime& time_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> pending_;  // created since the last phase
};

}  // namespace platform
