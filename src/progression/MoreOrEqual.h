#pragma once

#include "progression/CompareUnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// Holds while the base value is at least the compare value.
class MoreOrEqual final : public CompareUnlockCondition {
protected:
    bool Compare(int value, int compareValue) const override { return value >= compareValue; }
};

}  // namespace GameFlow::StepSystem::Conditions
