/*
 * Chains the steps through a callback: a finished step raises the level, and a fresh routine looks
 * up the next one.
 */
#include "progression/StepManager.h"

#include <cstddef>

namespace GameFlow::StepSystem {

void StepManager::Start() {
    StartRoutine(StartCurrentStep());
}

platform::Routine StepManager::StartCurrentStep() {
    if (playerLevel == nullptr) co_return;
    const int level = playerLevel->value();
    if (level < 0 || static_cast<std::size_t>(level) >= stepList.size()) co_return;
    UnlockStep* const step = stepList[static_cast<std::size_t>(level)];
    if (step == nullptr) co_return;
    co_await step->StartStep([this] { StartNextStep(); });
}

void StepManager::StartNextStep() {
    if (playerLevel == nullptr) return;
    // Raised before the new routine starts, since that routine reads the level to pick its step.
    playerLevel->Add(1);
    StartRoutine(StartCurrentStep());
}

}  // namespace GameFlow::StepSystem
