#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/Component.h"

namespace platform {

// Marks the object's box as part of the walkable surface: ground (its top is a floor) or an
// obstacle (it cuts a hole through the floors it stands on). The box is `size` around `center` in
// the object's local space, so it follows the object's position, rotation and scale. A surface
// built hears of the box switched on, off or destroyed and rebuilds the tiles under it; a box
// moved, turned or resized is heard of only through Changed(), so that nothing has to watch every
// box every frame.
class NavGeometry : public Component {
public:
    enum class Kind { Ground, Obstacle };

    NavGeometry() = default;
    explicit NavGeometry(Kind kind, const glm::vec3& size = glm::vec3(1.0f),
                         const glm::vec3& center = glm::vec3(0.0f))
        : kind(kind), size(size), center(center) {}

    Kind kind = Kind::Ground;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};

    // The box's eight corners in world space.
    std::array<glm::vec3, 8> WorldCorners() const;

    // Tells the surface that the box moved or changed size: the tiles under its old and its new
    // place are rebuilt.
    void Changed();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace platform
