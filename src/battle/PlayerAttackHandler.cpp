#include "battle/PlayerAttackHandler.h"

#include "battle/MeleeStrike.h"
#include "battle/PlayerAttackController.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"

namespace {
constexpr int kAttackTrigger = platform::Animator::StringToHash("hit");
}

void PlayerAttackHandler::OnHitTrigger(platform::GameObject* target) {
    _currentTarget = target;
    if (animationController != nullptr) animationController->SetTrigger(kAttackTrigger);
}

void PlayerAttackHandler::OnAttack() {
    StrikeMelee(gameObject(), health.value(), _currentTarget.get(), attackDetectionRange.value(),
                damage.value(), hitEvent, hitParticleTemplate);
}

void PlayerAttackHandler::OnAttackCompleted() {
    if (controller != nullptr) controller->state = AttackState::FindTarget;
}
