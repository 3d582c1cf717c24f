#pragma once

#include "battle/ITargetDetector.h"
#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

class PlayerMovementController;

// The player character's attack start: when the chosen enemy is within reach it swings and the
// character turns to it; otherwise it stops facing anything. Its detector only reports targets
// during a battle, so it needs no battle-mode test of its own.
class PlayerAttackController : public platform::Component {
public:
    platform::ValueRef<float> attackDetectionRange;
    platform::ValueRef<int> health;
    platform::CallbackList<platform::GameObject*> hitTriggerEvent;
    PlayerMovementController* playerMovementController = nullptr;
    ITargetDetector* targetDetector = nullptr;  // looked up on the object when left null

    AttackState state = AttackState::FindTarget;

    void StartAttackProgress() { SetEnabled(true); }
    // It runs no routines of its own; these stop whatever a designer may have hung on it. At
    // death the character also stops facing its target.
    void OnDeath();
    void StopProgress() { StopAllRoutines(); }

    platform::GameObject* currentTarget() const { return _currentTarget.get(); }

    void Start() override;
    void Update() override;

private:
    void ClearFocus();

    platform::Handle<platform::GameObject> _currentTarget;
    bool _wasDead = false;
};
