#pragma once

#include <functional>
#include <vector>

#include "platform/Routine.h"
#include "platform/Variable.h"
#include "progression/UnlockCondition.h"

class UnlockPointObject;
namespace DataManagement::Handlers {
class UnlockPointDataHandler;
}

namespace GameFlow::StepSystem {

// One designer step of the island's progression: it waits for its conditions, one after the
// other, then either offers its unlock point or raises the client level. A shared asset object;
// its routine runs on the step sequencer of the current scene.
class UnlockStep {
public:
    UnlockStep() = default;
    UnlockStep(const UnlockStep&) = delete;
    UnlockStep& operator=(const UnlockStep&) = delete;

    // Awaited in list order: a condition is first looked at once all earlier ones have held, and
    // one that has held is not looked at again.
    std::vector<Conditions::UnlockCondition*> conditions;
    UnlockPointObject* unlockObject = nullptr;
    DataManagement::Handlers::UnlockPointDataHandler* unlockPointDataHandler = nullptr;
    // Raises the client level instead of offering a point, whatever unlockObject holds.
    bool shouldClientLevelUp = false;
    platform::Variable<int>* clientLevel = nullptr;

    // Waits, performs the step, then calls `callback` (when given). The step does not wait for
    // its point to be paid: the next step's conditions decide when the game moves on.
    platform::Routine StartStep(std::function<void()> callback);
};

}  // namespace GameFlow::StepSystem
