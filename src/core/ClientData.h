#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "stack/StackData.h"

namespace platform {
class GameObject;
}

// One ordered product: an item type and how many are still wanted. Order lines are shared with
// the order panel's entries, which count them down.
struct Product {
    std::string type;
    int amount = 0;

    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("amount", amount);
    }
};

// The client standing at a store: what it pays, its basket and what it still wants.
struct ClientData {
    int paymentGold = 0;
    StackData stack;
    std::vector<std::shared_ptr<Product>> orderList;
    platform::Handle<platform::GameObject> view;  // not saved: the client object sets it

    template <class V>
    void Fields(V& v) {
        v("paymentGold", paymentGold);
        v("stack", stack);
        v("orderList", orderList);
    }
};
