#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Variable.h"

// A link from a saved record to a shared string variable. It is saved as the variable's stable
// name and found again by that name among the running engine's variables, so a restored unlock
// point still reads its key's current value when it unlocks.
struct UnlockKeyLink {
    platform::Variable<std::string>* variable = nullptr;

    // The linked variable's value; empty when unlinked.
    const std::string& value() const;
    explicit operator bool() const { return variable != nullptr; }
    friend bool operator==(const UnlockKeyLink&, const UnlockKeyLink&) = default;
};

// Null when unlinked.
void ToJsonValue(platform::Json& out, const UnlockKeyLink& link);
// False for a name that no string variable has: the key would silently be lost otherwise.
bool FromJsonValue(const platform::Json& in, UnlockKeyLink& link);

// One unlock point: where it stands, what has been paid, its price and what it unlocks.
struct UnlockPointData {
    int slotID = 0;
    int paidAmount = 0;
    int unlockGoldAmount = 0;
    UnlockKeyLink unlockItemKey;
    std::string name;  // names the analytics event of the unlock

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("paidAmount", paidAmount);
        v("unlockGoldAmount", unlockGoldAmount);
        v("unlockItemKey", unlockItemKey);
        v("name", name);
    }
};

// The open unlock points.
struct UnlockPointContainer {
    std::vector<std::shared_ptr<UnlockPointData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};
