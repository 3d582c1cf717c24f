#pragma once

#include <memory>
#include <vector>

#include "stack/StackItemData.h"

// The saved form of a stack: every item it owns, landed or still flying, in the order they were
// added (first = bottom slot 0). A stack edits its owner's record in place.
struct StackData {
    std::vector<std::shared_ptr<StackItemData>> itemData;

    template <class V>
    void Fields(V& v) {
        v("itemData", itemData);
    }
};
