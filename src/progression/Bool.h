#pragma once

#include "platform/Variable.h"
#include "progression/UnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// The value a Bool condition waits for.
enum class Condition { True = 0, False = 1 };

// Waits until a shared flag has the wanted value, testing at once and then once a frame.
class Bool final : public UnlockCondition {
public:
    // A missing variable reads as false.
    platform::Variable<bool>* condition = nullptr;
    Condition compareTo = Condition::True;

    bool IsSatisfied() const;
    platform::Routine WaitUntilConditionSatisfied() override;
};

}  // namespace GameFlow::StepSystem::Conditions
