#pragma once

#include "progression/UnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

// Holds once `waitSecond` seconds of game time have passed since the wait began; a step that is
// started again (after a restart) waits the whole time again.
class WaitSeconds final : public UnlockCondition {
public:
    float waitSecond = 0.0f;

    platform::Routine WaitUntilConditionSatisfied() override;
};

}  // namespace GameFlow::StepSystem::Conditions
