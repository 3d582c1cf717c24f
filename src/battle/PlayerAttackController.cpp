#include "battle/PlayerAttackController.h"

#include <glm/glm.hpp>

#include "characters/PlayerMovementController.h"
#include "platform/GameObject.h"

void PlayerAttackController::Start() {
    if (targetDetector == nullptr) targetDetector = GetComponent<ITargetDetector>();
}

void PlayerAttackController::Update() {
    if (health.value() <= 0) {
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
    if (target == nullptr) return;
    _currentTarget = target;
    if (glm::distance(transform().position(), target->transform().position()) <=
        attackDetectionRange.value()) {
        state = AttackState::Hit;
        hitTriggerEvent.Invoke(target);
        if (playerMovementController != nullptr)
            playerMovementController->SetFocusTarget(&target->transform());
    } else if (playerMovementController != nullptr) {
        playerMovementController->SetFocusTarget(nullptr);
    }
}
