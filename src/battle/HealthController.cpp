/*
 * Each change that leaves the health below the pool sets a new refill time, and Update fills the
 * pool once that time has passed.
 */
#include "battle/HealthController.h"

#include "platform/Engine.h"

void HealthController::Start() {
    if (platform::Variable<int>* variable = health.variable()) {
        healthSubscription_ = variable->Changed.Subscribe([this](int value) { OnHealthChange(value); });
    }
}

void HealthController::OnHealthChange(int value) {
    // With a delay of 5, hits at 12 and 14 seconds put the refill after 19.
    if (value < healthPool.value()) _nextRecoverTime = engine().time().time + recoverDelay.value();
}

void HealthController::Update() {
    const int current = health.value();
    // A unit at 0 or below gets no refill, however long it waits.
    if (current > 0 && engine().time().time > _nextRecoverTime && current < healthPool.value()) {
        health.SetValue(healthPool.value());
    }
}
