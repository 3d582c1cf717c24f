/*
 * A swing goes through three calls in order: OnHitTrigger stores the target and starts the
 * animation, OnAttack strikes the stored target, and OnAttackCompleted sends the controller back
 * to looking for one.
 */
#pragma once

#include "battle/AttackController.h"
#include "battle/HitInfo.h"
#include "battle/IAttack.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

namespace platform {
class Animator;
struct Template;
}  // namespace platform

// A soldier's melee attack: "hit_old" at the start, the strike at the hit frame.
class Warrior : public platform::Component, public IAttack {
public:
    AttackController* controller = nullptr;
    platform::ValueRef<int> health;
    platform::Animator* animationController = nullptr;
    platform::ValueRef<float> range;
    const platform::Template* hitParticleTemplate = nullptr;
    platform::ValueRef<int> damage;
    HitChannel* hitEvent = nullptr;

    void OnHitTrigger(platform::GameObject* target);
    void OnAttack() override;
    void OnAttackCompleted();

    platform::GameObject* currentTarget() const { return _currentTarget.get(); }

private:
    // A handle rather than a raw pointer, because the target can be destroyed between trigger and
    // strike.
    platform::Handle<platform::GameObject> _currentTarget;
};
