/*
 * Starts the swing on a target and lands the blow later on that same one, unless OnHitTrigger has
 * replaced it in between.
 */
#include "battle/Warrior.h"

#include "battle/MeleeStrike.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"

namespace {
constexpr int kAttackTrigger = platform::Animator::StringToHash("hit_old");
}

void Warrior::OnHitTrigger(platform::GameObject* target) {
    _currentTarget = target;
    if (animationController != nullptr) animationController->SetTrigger(kAttackTrigger);
}

void Warrior::OnAttack() {
    // Health, range and damage are read now, so changes during the swing count.
    StrikeMelee(gameObject(), health.value(), _currentTarget.get(), range.value(), damage.value(), hitEvent,
                hitParticleTemplate);
}

void Warrior::OnAttackCompleted() {
    if (controller != nullptr) controller->state = AttackController::State::FindTarget;
}
