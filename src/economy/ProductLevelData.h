#pragma once

#include <string>
#include <vector>

// Designer limits of one ordered product: a client of the level asks for minAmount..maxAmount
// items of the type, both included.
struct ProductLimitData {
    std::string type;
    int minAmount = 0;
    int maxAmount = 0;
};

// The order table of one client level: what its clients pay and which products they order, in
// order. Each item type occurs at most once, since the order panel counts down the first entry
// of a type.
struct ProductLevelData {
    int minPaymentAmount = 0;
    int maxPaymentAmount = 0;
    std::vector<ProductLimitData> data;
};
