/*
 * Evaluates keyframed curves as cubic Hermite segments. The constructor puts the keys in time
 * order, which Evaluate needs for its binary search; Linear and EaseInOut build two-key curves
 * that differ only in their tangents. Check reports the first bad key by its index in keys_.
 */
#include "platform/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A time that is not a number cannot be ordered; Check() reports it at its place.
    const bool finite =
        std::all_of(keys_.begin(), keys_.end(), [](const Keyframe& k) { return std::isfinite(k.time); });
    // Stable, so keys at the same time keep their given order: the first ends the segment before
    // the jump and the last starts the one after it.
    if (finite)
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float span = timeEnd - timeStart;
    // Two points at the same time have no slope; 0 avoids dividing by zero.
    const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
    return Curve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

Curve Curve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return Curve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Written as a negation so that a NaN time also ends here with the first value.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key after `time`; the segment is [before, after).
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    // With ordered keys, time lies strictly between the first and last key, so next has a
    // neighbour before it and span is above 0.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span. From 0
    // to 10 over 2 units with flat tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and the result
    // 1.5625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

std::string Curve::Check() const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe& key = keys_[i];
        if (!std::isfinite(key.time)) return "key " + std::to_string(i) + ": time is not a finite number";
        if (!std::isfinite(key.value)) return "key " + std::to_string(i) + ": value is not a finite number";
        // Infinite tangents pass, because Evaluate reads them as steps.
        if (std::isnan(key.inTangent) || std::isnan(key.outTangent)) {
            return "key " + std::to_string(i) + ": tangent is not a number";
        }
    }
    return {};
}

}  // namespace platform
