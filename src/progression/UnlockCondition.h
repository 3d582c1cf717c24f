#pragma once

#include "platform/Routine.h"

namespace GameFlow::StepSystem::Conditions {

// Something a step waits for before it goes on. Conditions are shared asset objects that live for
// the whole run, so the routine one hands out may keep referring to it.
class UnlockCondition {
public:
    UnlockCondition() = default;
    UnlockCondition(const UnlockCondition&) = delete;
    UnlockCondition& operator=(const UnlockCondition&) = delete;
    virtual ~UnlockCondition() = default;

    // Ends once the condition holds.
    virtual platform::Routine WaitUntilConditionSatisfied() = 0;
};

}  // namespace GameFlow::StepSystem::Conditions
