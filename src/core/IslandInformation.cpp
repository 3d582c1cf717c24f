/*
 * Lists a transform's direct children, or nothing for a null parent.
 */
#include "core/IslandInformation.h"

#include "platform/Transform.h"

std::vector<platform::Transform*> IslandInformation::GetChildObjects(const platform::Transform* parent) {
    if (!parent) return {};
    return parent->children();
}
