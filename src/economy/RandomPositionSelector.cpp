/*
 * Draws a random world point around the object's own position, in a box or in a flat square,
 * leaving the object's rotation out.
 */
#include "economy/RandomPositionSelector.h"

#include "platform/Engine.h"
#include "platform/Transform.h"

glm::vec3 RandomPositionSelector::GetPosition() const {
    platform::Random& random = engine().random();
    const glm::vec3 centre = Position();
    if (shape == Shape::Rectangle) {
        const glm::vec3 half = scale * 0.5f;
        const float a = random.Range(-half.x, half.x);
        const float b = random.Range(-half.z, half.z);
        // Height is drawn last; reordering the draws would change which point a given random
        // sequence yields.
        const float c = random.Range(-half.y, half.y);
        return {centre.x + a, centre.y + c, centre.z + b};
    }
    const float a = random.Range(-radius, radius);
    const float b = random.Range(-radius, radius);
    return {centre.x + a, centre.y, centre.z + b};
}

glm::vec3 RandomPositionSelector::Position() const {
    return transform().position();
}
