#pragma once

#include "platform/Component.h"
#include "stack/StackItemData.h"

namespace platform {
class Transform;
struct Template;
}  // namespace platform
class StackController;

// Lays a new loose pile at a point and fills it: the pile appears at the point and its items fly
// from there into their slots. The pile is not saved.
class GenerateStack : public platform::Component {
public:
    // Copied into every new item's own record; its type is the item template's path.
    StackItemData itemData;
    // Where the pile and its items are created in the hierarchy; none puts them at the top level.
    platform::Transform* parent = nullptr;
    // The pile: a template carrying a StackController on its root.
    const platform::Template* itemStackTemplate = nullptr;
    int itemAmount = 0;

    // The new pile's stack; null without a target or a usable pile template. Items whose template
    // is missing, or that a full pile refuses, are not created.
    StackController* Do(platform::Transform* targetPoint);
};
