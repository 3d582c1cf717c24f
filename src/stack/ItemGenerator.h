#pragma once

#include <memory>

#include "platform/Component.h"
#include "stack/StackItemData.h"

// Gives the player one item of a fixed kind on request (bound to a button or an event): the item
// appears at the generator and flies into the player's gold stack.
class ItemGenerator : public platform::Component {
public:
    // The kind of item it gives. Every item it makes holds this very record, not a copy.
    std::shared_ptr<StackItemData> itemData = std::make_shared<StackItemData>();

    // Nothing without a player, a record or a template of its type, or when the gold stack is
    // full.
    void GenerateItem();
};
