/*
 * Copies the table entry for the current upgrade step into the shared speed, in Awake and again
 * whenever the step reports a change.
 */
#include "characters/MovementSpeedUpgrade.h"

#include <algorithm>

void MovementSpeedUpgrade::Awake() {
    if (upgradeIndex != nullptr) subscription_ = upgradeIndex->Changed.Subscribe([this](int) { Apply(); });
    Apply();
}

float MovementSpeedUpgrade::Speed() const {
    if (speeds.empty()) return speed != nullptr ? speed->value() : 0.0f;
    const int last = static_cast<int>(speeds.size()) - 1;
    // With three speeds, step 5 gives index 2 and step -1 gives index 0.
    const int step = std::clamp(upgradeIndex != nullptr ? upgradeIndex->value() : 0, 0, last);
    return speeds[static_cast<std::size_t>(step)];
}

void MovementSpeedUpgrade::Apply() {
    if (speed != nullptr && !speeds.empty()) speed->SetValue(Speed());
}
