#pragma once

#include "platform/Component.h"
#include "stack/StackItemData.h"

namespace platform {
class Transform;
}
class StackItem;

// Drops one loose item at a point. With collectableFromGround set in its template record, an
// item collector of that type can pick it up.
class GenerateItem : public platform::Component {
public:
    // Copied into every new item's own record; its type is the item template's path.
    StackItemData itemData;
    // Where the item is created in the hierarchy; none puts it at the top level.
    platform::Transform* parent = nullptr;

    // The new item, 0.2 above the target's world position; null without a target or a template.
    StackItem* Do(platform::Transform* targetPoint);
};
