#include "platform/CameraNoise.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace platform {

namespace {

constexpr double kTau = 6.283185307179586;

// Three waves per axis at unrelated rates, so the pattern does not visibly repeat; six channels
// (three for position, three for rotation) with their own phases.
constexpr double kRates[3] = {1.0, 2.17, 4.31};
constexpr double kWeights[3] = {1.0, 0.5, 0.25};
constexpr double kWeightSum = 1.75;
constexpr double kPhases[6][3] = {{0.0, 1.3, 2.9}, {2.1, 0.4, 4.4}, {4.2, 3.3, 0.8},
                                  {1.7, 5.1, 3.6}, {3.9, 2.6, 5.8}, {5.5, 4.7, 1.9}};

}  // namespace

void CameraNoise::Advance(double seconds) {
    phase_ += seconds * static_cast<double>(frequency) * static_cast<double>(frequencyGain);
    // Keep the phase small so the sines stay precise in long sessions; every rate repeats after
    // 100 cycles of the base wave.
    phase_ = std::fmod(phase_, 100.0);
}

glm::vec3 CameraNoise::Wave(int channel) const {
    glm::vec3 value(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            sum += kWeights[i] * std::sin(kTau * kRates[i] * phase_ + kPhases[channel + axis][i]);
        }
        value[axis] = static_cast<float>(sum / kWeightSum);
    }
    return value;
}

glm::vec3 CameraNoise::positionOffset() const {
    if (amplitudeGain == 0.0f) return glm::vec3(0.0f);
    return Wave(0) * (positionAmplitude * amplitudeGain);
}

glm::vec3 CameraNoise::rotationOffsetDegrees() const {
    if (amplitudeGain == 0.0f) return glm::vec3(0.0f);
    return Wave(3) * (rotationAmplitude * amplitudeGain);
}

void CameraNoise::Apply(CameraPose& pose) const {
    if (amplitudeGain == 0.0f) return;
    pose.position += pose.rotation * positionOffset();
    pose.rotation = glm::normalize(pose.rotation * glm::quat(glm::radians(rotationOffsetDegrees())));
}

}  // namespace platform
