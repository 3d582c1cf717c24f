#pragma once

#include "platform/ValueRef.h"
#include "progression/UnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// Waits until a comparison of two integers holds, the base value on the left. Either side is a
// constant or a shared variable (the open unlock points, the gold, the stores...), read afresh at
// every check.
class CompareUnlockCondition : public UnlockCondition {
public:
    platform::ValueRef<int> baseValue;
    platform::ValueRef<int> compereValue;

    int GetValue() const { return baseValue.value(); }
    int GetCompareValue() const { return compereValue.value(); }
    bool IsSatisfied() const { return Compare(GetValue(), GetCompareValue()); }

    // Tests at once, then once a frame.
    platform::Routine WaitUntilConditionSatisfied() override;

protected:
    virtual bool Compare(int value, int compareValue) const = 0;
};

}  // namespace GameFlow::StepSystem::Conditions
