/*
 * Remembers the sign's starting local position, then recomputes its height from the current level
 * at Awake and on each change.
 */
#include "stack/CalculateMaxSignPosition.h"

#include "platform/Transform.h"

void CalculateMaxSignPosition::Awake() {
    if (target != nullptr) _baseLocalPosition = target->localPosition();
    if (upgradeIndex != nullptr) {
        upgradeSubscription_ =
            upgradeIndex->Changed.Subscribe([this](int index) { OnUpgradeStackIndex(index); });
    }
    Place();
}

void CalculateMaxSignPosition::OnUpgradeStackIndex(int /*currentIndex*/) {
    Place();
}

void CalculateMaxSignPosition::Place() {
    if (target == nullptr) return;
    const int level = upgradeIndex != nullptr ? upgradeIndex->value() : 0;
    // Measured from the base, so lifts never accumulate: stepOffset 0.5 at level 3 gives 1.5.
    target->SetLocalPosition(_baseLocalPosition +
                             glm::vec3(0.0f, stepOffset * static_cast<float>(level), 0.0f));
}
