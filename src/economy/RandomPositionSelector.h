#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

// An area around its object, such as the drop area where farming bots stand to deliver to a
// store. Every draw is uniform with both ends included.
class RandomPositionSelector : public platform::Component {
public:
    enum class Shape { Circle = 0, Rectangle = 1 };

    Shape shape = Shape::Circle;
    // Circle: half the side of the square that is drawn from (x first, then z).
    float radius = 1.0f;
    // Rectangle: the full extents along x, y and z (drawn x, then z, then y).
    glm::vec3 scale{1.0f};

    // A random world point of the area.
    glm::vec3 GetPosition() const;
    // The area's centre: its object's world position.
    glm::vec3 Position() const;
};
