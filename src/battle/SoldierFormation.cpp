/*
 * Sends an idle soldier to its formation slot on each frame of a battle. Guards first rule out the
 * dead, the engaged and the incompletely wired; the agent's desired velocity then decides between
 * the walking animation and standing with the slot's heading.
 */
#include "battle/SoldierFormation.h"

#include "battle/BattleManager.h"
#include "battle/SoldierController.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"

void SoldierFormation::Start() {
    _targetDetector = gameObject().GetComponent<ITargetDetector>();
}

void SoldierFormation::Update() {
    if (isBattleMode == nullptr || !isBattleMode->value()) return;
    if (health.value() <= 0 || state != AttackState::FindTarget) return;
    // With a target present, neither the agent nor the animator is touched here, so formation
    // keeping does not pull the soldier back from its opponent.
    if (_targetDetector != nullptr && _targetDetector->Target() != nullptr) return;
    if (controller == nullptr || controller->data == nullptr || controller->agent == nullptr) return;
    const BattleManager* const battle = BattleManager::Instance;
    if (battle == nullptr || battle->formation == nullptr) return;
    const int index = controller->data->index;
    if (index < 0) return;

    // Index and slot position are read anew each frame, so a soldier whose index changes walks on
    // to its new slot.
    controller->agent->SetDestination(battle->FormationSlotPosition(index));
    platform::Animator* const animator = controller->animator;
    const glm::vec3 wanted = controller->agent->desiredVelocity();
    if (glm::dot(wanted, wanted) < kStillSquared) {
        if (animator != nullptr) animator->SetFloat(SoldierController::SpeedAnimationKey, 0.0f);
        transform().SetRotation(battle->FormationSlotRotation(index));
    } else if (animator != nullptr) {
        animator->SetFloat(SoldierController::SpeedAnimationKey, 1.0f);
    }
}
