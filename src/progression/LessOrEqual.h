#pragma once

#include "progression/CompareUnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// Holds while the base value is at most the compare value.
class LessOrEqual final : public CompareUnlockCondition {
protected:
    bool Compare(int value, int compareValue) const override { return value <= compareValue; }
};

}  // namespace GameFlow::StepSystem::Conditions
