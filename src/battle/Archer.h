#pragma once

#include "battle/AttackController.h"
#include "battle/HitInfo.h"
#include "battle/IAttack.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

namespace platform {
class Animator;
class Transform;
struct Template;
}  // namespace platform

// A soldier's ranged attack: "shoot" at the start, an arrow at the hit frame, the damage when the
// arrow arrives.
class Archer : public platform::Component, public IAttack {
public:
    AttackController* controller = nullptr;
    platform::ValueRef<int> health;
    platform::Animator* animationController = nullptr;
    platform::Transform* projectileSpawnPoint = nullptr;
    const platform::Template* arrowTemplate = nullptr;
    platform::ValueRef<int> damage;
    HitChannel* hitEvent = nullptr;

    void OnHitTrigger(platform::GameObject* target);
    void OnAttack() override;
    void OnAttackCompleted();
    // The arrow's arrival at `target`.
    void HitCallback(platform::GameObject* target);

    // An arrow lands whether or not its archer still lives, so the hit needs nothing of the archer.
    static void ApplyArrowHit(platform::GameObject* target, int damage, HitChannel* hitEvent);

private:
    platform::Handle<platform::GameObject> _currentTarget;
};
