#pragma once

#include <string>

// The saved form of one item. Shared: the item object, its stack's list and the owner's saved
// record all point at the same instance.
struct StackItemData {
    std::string type;
    bool received = false;
    bool collectableFromGround = false;

    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("received", received);
        v("collectableFromGround", collectableFromGround);
    }
};
