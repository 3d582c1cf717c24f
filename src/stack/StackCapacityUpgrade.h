#pragma once

#include <vector>

#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

class StackController;

// Gives a stack the capacity of its upgrade step: itemLimit = capacities[upgradeIndex], the last
// entry for any step past the table (and the first below it), followed on every change of the
// step. Put it on any bag whose size an upgrade buys: the player's, a crew bot's.
class StackCapacityUpgrade : public platform::Component {
public:
    StackController* stack = nullptr;
    // The shared step the capacity follows.
    platform::Variable<int>* upgradeIndex = nullptr;
    // Capacity at step 0, 1, 2, ...; empty leaves the stack's own limit alone.
    std::vector<int> capacities;
    // After every change of the limit (a full sign that must look again).
    platform::CallbackList<> onCapacityChanged;

    void Awake() override { Follow(); }
    // Takes the current step's capacity and follows the step from now on. Awake does it; call it
    // yourself after setting the fields on a component added outside a template's build, whose
    // Awake ran before they were set. Calling it again changes nothing.
    void Follow();
    void OnDestroy() override;
    // The capacity of the current step.
    int Capacity() const;

private:
    void Apply();

    platform::Subscription subscription_;
};
