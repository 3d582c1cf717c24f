/*
 * The wait polls IsSatisfied, which leaves the actual test to the subclass's Compare.
 */
#include "progression/CompareUnlockCondition.h"

namespace GameFlow::StepSystem::Conditions {

platform::Routine CompareUnlockCondition::WaitUntilConditionSatisfied() {
    co_await platform::WaitUntil([this] { return IsSatisfied(); });
}

}  // namespace GameFlow::StepSystem::Conditions
