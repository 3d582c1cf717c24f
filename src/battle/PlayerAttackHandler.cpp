#include "battle/PlayerAttackHandler.h"

#include "battle/MeleeStrike.h"
#include "battle/PlayerAttackController.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"

namespace {
constexpr int kAttackTrigger = platform::Animator::StringToHash("hit");
constexpr const char* kAttackState = "Attack";
}  // namespace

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

void PlayerAttackHandler::Update() {
    // Another any-state clip (the harvest swing) can cut the attack short, or take the trigger's
    // place before the attack starts; its end never comes then, so the attack ends here.
    if (controller == nullptr || animationController == nullptr || controller->state != AttackState::Hit)
        return;
    if (animationController->GetBool(kAttackTrigger) || animationController->IsInState(kAttackState)) return;
    OnAttackCompleted();
}
