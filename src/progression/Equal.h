#pragma once

#include "progression/CompareUnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// Holds while the base value equals the compare value.
class Equal final : public CompareUnlockCondition {
protected:
    bool Compare(int value, int compareValue) const override { return value == compareValue; }
};

}  // namespace GameFlow::StepSystem::Conditions
