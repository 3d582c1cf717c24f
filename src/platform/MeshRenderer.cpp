/*
 * Builds the mesh's local matrix by columns, so a point is scaled first, then rotated, then
 * offset.
 */
#include "platform/MeshRenderer.h"

#include "platform/Transform.h"

namespace platform {

glm::mat4 MeshRenderer::meshToWorld() const {
    glm::mat4 local = glm::mat4_cast(localRotation);
    local[0] *= localScale.x;
    local[1] *= localScale.y;
    local[2] *= localScale.z;
    local[3] = glm::vec4(localOffset, 1.0f);
    return transform().localToWorldMatrix() * local;
}

}  // namespace platform
