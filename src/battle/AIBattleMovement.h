#pragma once

#include "battle/ITargetDetector.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
class Animator;
class NavAgent;
}  // namespace platform
class AttackController;

// Walks a soldier to its target while it is not attacking, and holds it still while it is.
class AIBattleMovement : public platform::Component {
public:
    AttackController* attackController = nullptr;
    platform::ValueRef<int> health;
    platform::Variable<bool>* isBattleMode = nullptr;
    platform::Animator* animator = nullptr;
    platform::NavAgent* agent = nullptr;

    void Start() override;
    void Update() override;

private:
    ITargetDetector* _targetDetector = nullptr;
};
