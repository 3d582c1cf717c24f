/*
 * While battle mode is on, sends the agent after the detector's target, or clears its path and
 * zeroes the animator's speed while the attack is in its Hit state.
 */
#include "battle/AIBattleMovement.h"

#include "battle/AttackController.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"

namespace {
constexpr int kSpeed = platform::Animator::StringToHash("speed");
}

void AIBattleMovement::Start() {
    _targetDetector = GetComponent<ITargetDetector>();
}

void AIBattleMovement::Update() {
    if (isBattleMode == nullptr || !isBattleMode->value()) return;
    if (health.value() <= 0) {
        // Without this a fallen soldier would keep walking to its last destination.
        if (agent != nullptr) agent->ResetPath();
        return;
    }
    platform::GameObject* target = _targetDetector != nullptr ? _targetDetector->Target() : nullptr;
    if (target == nullptr) return;
    const bool attacking = attackController != nullptr && attackController->state == AttackState::Hit;
    if (!attacking) {
        // Set again on each update, so the soldier follows a target that moves.
        if (agent != nullptr) agent->SetDestination(target->transform().position());
        if (animator != nullptr) animator->SetFloat(kSpeed, 1.0f);
        return;
    }
    if (animator != nullptr) animator->SetFloat(kSpeed, 0.0f);
    if (agent != nullptr) agent->ResetPath();
}
