#include "battle/AttackController.h"

#include <glm/glm.hpp>

#include "platform/GameObject.h"
#include "platform/Transform.h"

void AttackController::Start() {
    _targetDetector = GetComponent<ITargetDetector>();
    if (unit == nullptr) unit = &transform();
    if (isBattleMode != nullptr) {
        battleModeSubscription_ =
            isBattleMode->Changed.Subscribe([this](bool mode) { OnBattleModeChange(mode); });
    }
}

void AttackController::OnBattleModeChange(bool mode) {
    // A battle that ended mid-swing must not leave the unit waiting for an animation end forever.
    if (mode) state = State::FindTarget;
}

void AttackController::Update() {
    if (isBattleMode == nullptr || !isBattleMode->value() || health.value() <= 0) return;
    platform::GameObject* target = _targetDetector != nullptr ? _targetDetector->Target() : nullptr;
    if (target == nullptr) return;
    CurrentTarget = target;
    const glm::vec3 own = unit->position();
    const glm::vec3 there = target->transform().position();
    if (state == State::Hit) {
        // Level with the unit, so it turns without tipping over at a target on a slope.
        unit->LookAt(glm::vec3(there.x, own.y, there.z));
        return;
    }
    if (glm::distance(own, there) <= range.value()) {
        state = State::Hit;
        HitTriggerEvent.Invoke(target);
    }
}
