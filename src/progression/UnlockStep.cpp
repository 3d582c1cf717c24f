#include "progression/UnlockStep.h"

#include <utility>

#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointObject.h"

namespace GameFlow::StepSystem {

platform::Routine UnlockStep::StartStep(std::function<void()> callback) {
    for (Conditions::UnlockCondition* condition : conditions) {
        if (condition != nullptr) co_await condition->WaitUntilConditionSatisfied();
    }
    if (shouldClientLevelUp) {
        if (clientLevel != nullptr) clientLevel->Add(1);
    } else if (unlockObject != nullptr && unlockPointDataHandler != nullptr) {
        // Refused by the handler when the slot already has an open point (restored from a save).
        unlockPointDataHandler->CreateUnlockPoint(*unlockObject);
    }
    if (callback) callback();
}

}  // namespace GameFlow::StepSystem
