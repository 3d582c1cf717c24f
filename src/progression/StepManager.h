#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"
#include "progression/UnlockStep.h"

namespace GameFlow::StepSystem {

// Runs the island's steps one after the other, one per game scene. The index of the running step
// is the player's level, which is saved: after a restart the step that was running starts again
// from its first condition.
class StepManager final : public platform::Component {
public:
    std::vector<UnlockStep*> stepList;
    // The player record's "level".
    platform::Variable<int>* playerLevel = nullptr;

    // On the first frame, after the start-up has restored the level and the open points.
    void Start() override;

    // Runs the step at playerLevel; ends at once when the progression is complete.
    platform::Routine StartCurrentStep();
    // Raises the level and starts the next step at once, still inside the finishing step.
    void StartNextStep();
};

}  // namespace GameFlow::StepSystem
