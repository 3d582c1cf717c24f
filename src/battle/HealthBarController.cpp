#include "battle/HealthBarController.h"

#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void HealthBarController::Start() {
    if (platform::Variable<int>* variable = health.variable()) {
        _healthChangeEvent = &variable->Changed;
        subscription_ = _healthChangeEvent->Subscribe([this](const int& value) { OnHealthChanged(value); });
    }
    // A bar made for a unit already hurt starts where the unit stands.
    const float fraction = Fraction(health.value());
    if (frontSlider != nullptr) frontSlider->SetValue(fraction);
    if (backSlider != nullptr) backSlider->SetValue(fraction);
}

void HealthBarController::OnDestroy() {
    subscription_.Reset();
    _healthChangeEvent = nullptr;
}

float HealthBarController::Fraction(int currentHealth) const {
    const int pool = healthPool.value();
    return pool > 0 ? static_cast<float>(currentHealth) / static_cast<float>(pool) : 0.0f;
}

void HealthBarController::OnHealthChanged(int currentHealth) {
    const float fraction = Fraction(currentHealth);
    if (frontSlider != nullptr) frontSlider->SetValue(fraction);
    // Not killed by the next hit: two quick hits start the back part moving after the first and
    // the later tween, applied last, lands it on the second.
    if (backSlider != nullptr)
        platform::SliderTo(*backSlider, fraction, kFollowSeconds).SetDelay(kFollowDelay);
    if (canvasGroup == nullptr || isBattleMode == nullptr || !isBattleMode->value()) return;
    if (currentHealth == healthPool.value()) {
        platform::FadeTo(*canvasGroup, 1.0f, kShowSeconds).SetDelay(kShowDelay);
    } else if (currentHealth <= 0) {
        // Fallen: an overkill leaves the health below 0, and the unit is just as dead. A fade-in
        // still waiting would bring the bar back.
        engine().tweens().Kill(canvasGroup);
        canvasGroup->alpha = 0.0f;
    }
}

void HealthBarController::OnBattleStart() {
    // A body still lying there from the last fight stays down: raised, it would fight on outside
    // the army that has already let it go.
    if (fallen_) return;
    health.SetValue(healthPool.value());
    if (canvasGroup == nullptr) return;
    // The fade-out of the last battle may still be waiting for its turn.
    engine().tweens().Kill(canvasGroup);
    canvasGroup->alpha = 1.0f;
}

void HealthBarController::OnBattleEnd() {
    if (canvasGroup == nullptr) return;
    platform::FadeTo(*canvasGroup, 0.0f, kBattleEndSeconds).SetDelay(kBattleEndDelay);
}

void HealthBarController::OnDeath(platform::GameObject* /*unit*/) {
    fallen_ = true;
    engine().Destroy(&gameObject(), kRemoveDelay);
}
