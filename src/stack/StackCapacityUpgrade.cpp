/*
 * Follow subscribes to the step and applies it at once; later changes run Apply again, which
 * writes the limit and then notifies listeners.
 */
#include "stack/StackCapacityUpgrade.h"

#include <algorithm>

#include "stack/StackController.h"

void StackCapacityUpgrade::Follow() {
    subscription_.Reset();
    if (upgradeIndex != nullptr) subscription_ = upgradeIndex->Changed.Subscribe([this](int) { Apply(); });
    Apply();
}

void StackCapacityUpgrade::OnDestroy() {
    // The step is shared and outlives the bag.
    subscription_.Reset();
}

int StackCapacityUpgrade::Capacity() const {
    if (capacities.empty()) return stack != nullptr ? stack->itemLimit.value() : 0;
    const int last = static_cast<int>(capacities.size()) - 1;
    // With capacities 10, 20, 30, step 5 gives 30 and step -1 gives 10.
    const int step = std::clamp(upgradeIndex != nullptr ? upgradeIndex->value() : 0, 0, last);
    return capacities[static_cast<std::size_t>(step)];
}

void StackCapacityUpgrade::Apply() {
    if (stack == nullptr || capacities.empty()) return;
    const int capacity = Capacity();
    // A limit bound to a variable is replaced even when equal, because that variable could change
    // later.
    if (stack->itemLimit.value() == capacity && !stack->itemLimit.isVariable()) return;
    stack->itemLimit = platform::ValueRef<int>(capacity);
    onCapacityChanged.Invoke();
}
