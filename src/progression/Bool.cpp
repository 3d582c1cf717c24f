/*
 * Compares a shared flag with the wanted value, so a null variable satisfies a condition that
 * waits for False.
 */
#include "progression/Bool.h"

namespace GameFlow::StepSystem::Conditions {

bool Bool::IsSatisfied() const {
    const bool value = condition != nullptr && condition->value();
    return value == (compareTo == Condition::True);
}

platform::Routine Bool::WaitUntilConditionSatisfied() {
    co_await platform::WaitUntil([this] { return IsSatisfied(); });
}

}  // namespace GameFlow::StepSystem::Conditions
