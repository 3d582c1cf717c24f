#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/ValueRef.h"
#include "stack/QueueDirection.h"

// A slot's place in the grid: which layer, and which row and column inside the layer.
struct GridCord {
    int layer = 0;
    int row = 0;
    int column = 0;

    friend bool operator==(const GridCord&, const GridCord&) = default;
};

// The layout of a stack's slots. Within one layer slots fill a row of groundSize.x columns, then
// the next row, up to groundSize.y rows; then a new layer starts along the queue direction.
// Several stacks share one layout by binding the same variables.
class GridController {
public:
    QueueDirection direction = QueueDirection::Y;
    // Spacings: x between rows, y between layers, z between columns, whatever the direction.
    platform::ValueRef<glm::vec3> space{glm::vec3(0.5f)};
    // Columns per row and rows per layer; whole numbers of at least 1.
    platform::ValueRef<glm::vec2> groundSize{glm::vec2(1.0f)};

    GridCord GetCord(int index) const;
    // The slot's offset from the anchor, in the stack's local space.
    glm::vec3 GetPosition(int index) const;

    // Empty when the layout is usable; otherwise what is wrong, for the loader of designer data
    // to report. A bad layout never fails at run time: sizes below 1 count as 1 and an unknown
    // direction puts every slot on the anchor.
    std::string Check() const;
};
