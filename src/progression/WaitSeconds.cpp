/*
 * Suspends the awaiting step once, for `waitSecond` seconds on the game clock.
 */
#include "progression/WaitSeconds.h"

namespace GameFlow::StepSystem::Conditions {

platform::Routine WaitSeconds::WaitUntilConditionSatisfied() {
    co_await platform::WaitSeconds(waitSecond, platform::Clock::Game);
}

}  // namespace GameFlow::StepSystem::Conditions
