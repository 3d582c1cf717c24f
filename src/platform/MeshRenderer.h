#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"
#include "platform/Material.h"

namespace platform {

// The shapes the front end can draw, each centred on the origin with unit size (a box of side 1,
// a sphere of diameter 1, a cylinder, cone and capsule of height 1 along y, a plane of side 1 in
// x/z facing up).
enum class PrimitiveShape { Box, Sphere, Cylinder, Cone, Capsule, Plane };

// One mesh of an object, placed relative to it, with a shared material. Visible while enabled and
// active; the front end draws every visible renderer.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(PrimitiveShape primitive, const Material* material = nullptr)
        : shape(primitive), material_(material) {}

    PrimitiveShape shape = PrimitiveShape::Box;
    // The mesh relative to the object.
    glm::vec3 localOffset{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    // Null draws with the front end's default look. The material must outlive the renderer (a
    // registered one does).
    const Material* material() const { return material_; }
    void SetMaterial(const Material* material) { material_ = material; }

    bool visible() const { return isActiveAndEnabled(); }
    // Mesh space to world space: the object's placement, then the mesh's own.
    glm::mat4 meshToWorld() const;

private:
    const Material* material_ = nullptr;
};

}  // namespace platform
