/*
 * Works out a box's world corners and reports its changes to the engine's WalkableSurface, doing
 * nothing when FindSystem returns none.
 */
#include "platform/NavGeometry.h"

#include "platform/Engine.h"
#include "platform/Transform.h"
#include "platform/WalkableSurface.h"

namespace platform {

std::array<glm::vec3, 8> NavGeometry::WorldCorners() const {
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    const glm::vec3 half = size * 0.5f;
    std::array<glm::vec3, 8> corners{};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 (binary 101) gives +x, -y, +z.
        const glm::vec3 local = center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                   (i & 4) ? half.z : -half.z);
        corners[i] = glm::vec3(toWorld * glm::vec4(local, 1.0f));
    }
    return corners;
}

void NavGeometry::Changed() {
    // A box that is off is not reported here; OnEnable reports it once it is switched on.
    if (!isActiveAndEnabled()) return;
    if (WalkableSurface* surface = engine().FindSystem<WalkableSurface>())
        surface->GeometryChanged(*this, true);
}

void NavGeometry::OnEnable() {
    if (WalkableSurface* surface = engine().FindSystem<WalkableSurface>())
        surface->GeometryChanged(*this, true);
}

void NavGeometry::OnDisable() {
    if (WalkableSurface* surface = engine().FindSystem<WalkableSurface>())
        surface->GeometryChanged(*this, false);
}

void NavGeometry::OnDestroy() {
    if (WalkableSurface* surface = engine().FindSystem<WalkableSurface>()) surface->GeometryGone(*this);
}

}  // namespace platform
