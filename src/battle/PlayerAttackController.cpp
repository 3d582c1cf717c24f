#include "battle/PlayerAttackController.h"

#include <glm/glm.hpp>

#include "characters/PlayerMovementController.h"
#include "platform/GameObject.h"

void PlayerAttackController::Start() {
    if (targetDetector == nullptr) targetDetector = GetComponent<ITargetDetector>();
}

void PlayerAttackController::Update() {
    if (health.value() <= 0) {
        // A fallen character must not keep turning to the one who felled it.
        if (!_wasDead) ClearFocus();
        _wasDead = true;
        return;
    }
    // A character that fell mid-swing never saw its swing end; revived, it must be able to fight again.
    if (_wasDead) {
        _wasDead = false;
        state = AttackState::FindTarget;
    }
    if (state != AttackState::FindTarget || targetDetector == nullptr) return;
    platform::GameObject* target = targetDetector->Target();
    if (target == nullptr) {
        // Out of range of every enemy, or the battle is over: stop facing the last one.
        ClearFocus();
        return;
    }
    _currentTarget = target;
    if (glm::distance(transform().position(), target->transform().position()) <=
        attackDetectionRange.value()) {
        state = AttackState::Hit;
        hitTriggerEvent.Invoke(target);
        if (playerMovementController != nullptr)
            playerMovementController->SetFocusTarget(&target->transform());
    } else {
        ClearFocus();
    }
}

void PlayerAttackController::OnDeath() {
    StopAllRoutines();
    ClearFocus();
}

void PlayerAttackController::ClearFocus() {
    if (playerMovementController != nullptr) playerMovementController->SetFocusTarget(nullptr);
}
