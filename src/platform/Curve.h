#pragma once

#include <string>
#include <vector>

namespace platform {

// One key of a designer curve. The tangents are slopes (value per unit of time) on each side.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A designer curve: keyframes joined by cubic Hermite segments, flat outside the first and last
// key. An infinite tangent on either side of a segment holds the left key's value (a step).
// Flying items add Evaluate(t) to their height along the flight.
class Curve {
public:
    Curve() = default;  // no keys: evaluates to 0 everywhere
    // The keys are sorted by time; keys at the same time make a jump there.
    explicit Curve(std::vector<Keyframe> keys);

    // A straight line through both points.
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both points, smooth in between.
    static Curve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    // Empty when every key has a finite time and value; otherwise which key is wrong and why,
    // for the loader of designer data to report.
    std::string Check() const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace platform
