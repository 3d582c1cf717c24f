#include "stack/GridController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 2^30: a float that converts to an int exactly.
constexpr float kLargestSize = 1073741824.0f;

}  // namespace

GridCord GridController::GetCord(int index) const {
    if (index <= 0) return {};
    const glm::vec2 ground = groundSize.value();
    // The sizes are designer data; below 1 they would divide by zero, and beyond an int's range
    // (or not numbers at all) they have no integer value. A layer larger than any index is as good
    // as an endless one.
    const auto usable = [](float size) {
        return std::isnan(size) || size < 1.0f ? 1.0f : std::min(size, kLargestSize);
    };
    const float columns = usable(ground.x);
    const float rows = usable(ground.y);
    const int layerSize = static_cast<int>(
        std::min<double>(static_cast<double>(columns) * rows, std::numeric_limits<int>::max()));
    const int layer = index / layerSize;
    const int rest = index - layer * layerSize;
    if (rest == 0) return {layer, 0, 0};
    const int row = static_cast<int>(static_cast<float>(rest) / columns);
    const int column = rest % static_cast<int>(columns);
    return {layer, row, column};
}

glm::vec3 GridController::GetPosition(int index) const {
    const GridCord cord = GetCord(index);
    const glm::vec3 s = space.value();
    const float rowOffset = s.x * static_cast<float>(cord.row);
    const float layerOffset = s.y * static_cast<float>(cord.layer);
    const float columnOffset = s.z * static_cast<float>(cord.column);
    switch (direction) {
        case QueueDirection::Y:
            return {rowOffset, layerOffset, columnOffset};
        case QueueDirection::X:
            return {layerOffset, rowOffset, columnOffset};
        case QueueDirection::Z:
            return {rowOffset, columnOffset, layerOffset};
    }
    return glm::vec3(0.0f);
}

std::string GridController::Check() const {
    const int d = static_cast<int>(direction);
    if (d < 0 || d > 2) return "direction: " + std::to_string(d) + " is none of Y (0), X (1), Z (2)";
    const glm::vec2 ground = groundSize.value();
    const auto whole = [](float v) { return std::isfinite(v) && v >= 1.0f && std::floor(v) == v; };
    if (!whole(ground.x) || !whole(ground.y)) {
        return "groundSize: (" + std::to_string(ground.x) + ", " + std::to_string(ground.y) +
               ") must be whole numbers of at least 1";
    }
    const glm::vec3 s = space.value();
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return "space: not finite numbers";
    return {};
}
