/*
 * Looks colours up in a cubic table and fades the grading in and out. SetOn records the wanted
 * state and jumps the weight at once when that fade has no duration; otherwise Update moves the
 * weight by each frame's share until it reaches 0 or 1. Apply reads only the table, so its result
 * ignores the weight.
 */
#include "platform/ColorGrading.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace platform {

glm::vec3 ColorLookupTable::Apply(const glm::vec3& color) const {
    if (!valid()) return color;
    const float last = static_cast<float>(size - 1);
    const glm::vec3 at = glm::clamp(color, glm::vec3(0.0f), glm::vec3(1.0f)) * last;
    // Capped at size - 2 so that low + 1 stays inside the table. With size 17 and red at 1.0, at
    // is 16, low is 15 and t is 1, which takes the last step in full.
    const glm::ivec3 low = glm::min(glm::ivec3(glm::floor(at)), glm::ivec3(size - 2));
    const glm::vec3 t = at - glm::vec3(low);
    const auto texel = [&](int r, int g, int b) {
        return glm::vec3(texels[static_cast<std::size_t>(r + size * (g + size * b))]) / 255.0f;
    };
    glm::vec3 result(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::ivec3 step(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        // Picks t on the axes where the corner is the upper step and 1 - t elsewhere, so the eight
        // products add up to 1.
        const glm::vec3 w = glm::mix(glm::vec3(1.0f) - t, t, glm::vec3(step));
        result += w.x * w.y * w.z * texel(low.x + step.x, low.y + step.y, low.z + step.z);
    }
    return result;
}

void ColorGrading::SetOn(bool on) {
    on_ = on;
    if (!on && blendOutSeconds <= 0.0) weight_ = 0.0f;
    if (on && blendInSeconds <= 0.0) weight_ = 1.0f;
}

void ColorGrading::Update() {
    const double dt = engine().time().deltaTime;
    if (on_ && weight_ < 1.0f) {
        weight_ =
            blendInSeconds <= 0.0 ? 1.0f : std::min(1.0f, weight_ + static_cast<float>(dt / blendInSeconds));
    } else if (!on_ && weight_ > 0.0f) {
        weight_ = blendOutSeconds <= 0.0 ? 0.0f
                                         : std::max(0.0f, weight_ - static_cast<float>(dt / blendOutSeconds));
    }
}

}  // namespace platform
