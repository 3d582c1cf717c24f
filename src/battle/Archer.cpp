/*
 * Carries a shot from trigger to damage. OnHitTrigger stores the target and starts the animation,
 * OnAttack throws an arrow at the stored target, and the arrow's callback deals the damage through
 * ApplyArrowHit. OnAttackCompleted returns the controller to FindTarget without waiting for the
 * arrow.
 */
#include "battle/Archer.h"

#include "battle/HealthController.h"
#include "battle/Projectile.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Templates.h"

namespace {
constexpr int kShootTrigger = platform::Animator::StringToHash("shoot");
}

void Archer::OnHitTrigger(platform::GameObject* target) {
    _currentTarget = target;
    if (animationController != nullptr) animationController->SetTrigger(kShootTrigger);
}

void Archer::OnAttack() {
    // The handle gives null if the target was destroyed since the trigger, and then no arrow is
    // made.
    platform::GameObject* target = _currentTarget.get();
    if (health.value() <= 0 || target == nullptr || arrowTemplate == nullptr) return;
    HealthController* targetHealth = target->GetComponentInChildren<HealthController>(true);
    if (targetHealth == nullptr || targetHealth->health.value() <= 0) return;
    const glm::vec3 from =
        projectileSpawnPoint != nullptr ? projectileSpawnPoint->position() : transform().position();
    platform::GameObject* arrow =
        engine().Instantiate(*arrowTemplate, from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Projectile* projectile = arrow != nullptr ? arrow->GetComponent<Projectile>() : nullptr;
    if (projectile == nullptr) {
        // An arrow that cannot fly must not be left standing at the spawn point.
        if (arrow != nullptr) engine().Destroy(arrow);
        return;
    }
    // The damage is taken at the throw: the arrow lands even if its archer falls meanwhile.
    const int hitDamage = damage.value();
    // Copied to a local like the damage, so the lambda captures no `this`.
    HitChannel* channel = hitEvent;
    projectile->Throw(target, [hitDamage, channel](platform::GameObject* struck) {
        ApplyArrowHit(struck, hitDamage, channel);
    });
}

void Archer::HitCallback(platform::GameObject* target) {
    // Reads the damage at the moment of the call, whereas a thrown arrow carries the value copied
    // at its throw.
    ApplyArrowHit(target, damage.value(), hitEvent);
}

void Archer::ApplyArrowHit(platform::GameObject* target, int damage, HitChannel* hitEvent) {
    if (target == nullptr) return;
    HealthController* health = target->GetComponentInChildren<HealthController>(true);
    // Tested again on arrival, since the target may have died while the arrow flew; a dead one
    // takes no damage and raises no hit event.
    if (health == nullptr || health->health.value() <= 0) return;
    // The result is not clamped: health 5 and damage 8 pass -3 on, which is why the tests here use
    // <= 0.
    health->health.SetValue(health->health.value() - damage);
    if (hitEvent != nullptr) hitEvent->Raise(HitInfo{damage, target->transform().position()});
}

void Archer::OnAttackCompleted() {
    if (controller != nullptr) controller->state = AttackController::State::FindTarget;
}
