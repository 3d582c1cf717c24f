/*
 * Resolves one melee hit in a single call. The checks come first, so a refused strike changes
 * nothing; damage, hit event, effect and push then follow in that order. PlayerAttackHandler
 * passes the target it stored when the swing began, so distance and health are measured afresh
 * here.
 */
#include "battle/MeleeStrike.h"

#include <glm/glm.hpp>

#include "battle/HealthController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "platform/Templates.h"

bool StrikeMelee(platform::GameObject& attacker, int ownHealth, platform::GameObject* target, float reach,
                 int damage, HitChannel* hitEvent, const platform::Template* hitParticleTemplate) {
    if (ownHealth <= 0 || target == nullptr) return false;
    const glm::vec3 from = attacker.transform().position();
    const glm::vec3 to = target->transform().position();
    if (glm::distance(from, to) > reach + kReachAllowance) return false;
    HealthController* health = target->GetComponentInChildren<HealthController>(true);
    if (health == nullptr || health->health.value() <= 0) return false;
    // The result is not clamped: 5 damage on 3 health sets -2, so death has to be tested as 0 or
    // below.
    health->health.SetValue(health->health.value() - damage);
    if (hitEvent != nullptr) hitEvent->Raise(HitInfo{damage, to});
    platform::Engine& engine = attacker.engine();
    if (hitParticleTemplate != nullptr) {
        if (platform::GameObject* effect = engine.Instantiate(*hitParticleTemplate, &target->transform())) {
            effect->SetActive(true);
        }
    }
    // Only a dynamic body is pushed: that is the player character. Soldiers' bodies are kinematic
    // (their NavAgent places them), so they ignore the impulse and hold their ground.
    if (platform::Rigidbody* body = target->GetComponentInParent<platform::Rigidbody>()) {
        const glm::vec3 away = to - from;
        const float length = glm::length(away);
        // Two objects on the same spot have no direction between them, and dividing by that length
        // would give NaN; the push becomes zero instead.
        const glm::vec3 direction = length < 1e-5f ? glm::vec3(0.0f) : away / length;
        body->AddImpulse(direction * kKnockBackImpulse);
    }
    return true;
}
