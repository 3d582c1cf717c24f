#pragma once

#include <glm/glm.hpp>

#include "platform/Cameras.h"
#include "platform/Component.h"

namespace platform {

// Shake for the view on the same object, while that view is live. The game sets the amplitude
// gain to shake and back to 0 to stop; at 0 the view is left exactly as it is. The shake is a sum
// of fixed sine waves, so a run shakes the same way every time and draws nothing from the game's
// random numbers.
class CameraNoise : public Component {
public:
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    float positionAmplitude = 0.1f;  // metres at gain 1, along the camera's own axes
    float rotationAmplitude = 0.5f;  // degrees at gain 1
    float frequency = 6.0f;          // cycles per second at gain 1

    // The offsets at the present point of the shake.
    glm::vec3 positionOffset() const;
    glm::vec3 rotationOffsetDegrees() const;  // pitch, yaw, roll
    void Apply(CameraPose& pose) const;

private:
    friend class Cameras;
    // Moves the shake on; the frequency gain sets the pace, so changing it does not jump.
    void Advance(double seconds);
    glm::vec3 Wave(int channel) const;

    double phase_ = 0.0;  // cycles of `frequency`
};

}  // namespace platform
