#pragma once

#include "battle/HitInfo.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

namespace platform {
class Animator;
struct Template;
}  // namespace platform
class PlayerAttackController;

// The player character's melee attack: "hit" at the start, the strike at the hit frame, and the
// attack's end when its clip ends or is cut short.
class PlayerAttackHandler : public platform::Component {
public:
    PlayerAttackController* controller = nullptr;
    platform::ValueRef<int> health;
    platform::Animator* animationController = nullptr;
    platform::ValueRef<float> attackDetectionRange;
    const platform::Template* hitParticleTemplate = nullptr;
    platform::ValueRef<int> damage;
    HitChannel* hitEvent = nullptr;

    void OnHitTrigger(platform::GameObject* target);
    void OnAttack();
    void OnAttackCompleted();

    void Update() override;

private:
    platform::Handle<platform::GameObject> _currentTarget;
};
