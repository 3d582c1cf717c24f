#pragma once

#include "battle/ITargetDetector.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

class SoldierController;

// Keeps an idle soldier on its slot of the battle formation: while a battle runs and the soldier
// lives with nothing to attack, it walks to its place `index` in the battle manager's formation
// (child `index`, or a spare row behind the slots) and, once there, takes the slot's heading.
class SoldierFormation : public platform::Component {
public:
    SoldierController* controller = nullptr;
    // Formation keeping runs only in FindTarget; designer data, nothing changes it at run time.
    AttackState state = AttackState::FindTarget;
    platform::ValueRef<int> health;
    platform::Variable<bool>* isBattleMode = nullptr;

    // Below this squared length the agent counts as not wanting to move.
    static constexpr float kStillSquared = 1e-10f;

    void Start() override;
    void Update() override;

private:
    // None until the soldier has combat parts: a soldier without one never has a target.
    ITargetDetector* _targetDetector = nullptr;
};
