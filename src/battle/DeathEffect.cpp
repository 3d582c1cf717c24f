#include "battle/DeathEffect.h"

#include "platform/ColorGrading.h"

void DeathEffect::Start() {
    if (effect != nullptr) effect->SetOn(false);
    if (platform::Variable<int>* variable = playerHealth.variable())
        subscription_ = variable->Changed.Subscribe([this](const int& value) { OnHealthChange(value); });
}

void DeathEffect::OnDestroy() {
    subscription_.Reset();
}

void DeathEffect::OnHealthChange(int currentHealth) {
    // Dead is 0 or below: a last hit bigger than what was left takes the health under 0.
    if (effect != nullptr) effect->SetOn(currentHealth <= 0);
}
