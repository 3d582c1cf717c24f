#pragma once

#include "battle/ITargetDetector.h"
#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
class Transform;
}

// Starts one attack when the detector's target is within range, and keeps the unit facing it
// until the attack handler says the animation has ended.
class AttackController : public platform::Component {
public:
    using State = AttackState;

    platform::Variable<bool>* isBattleMode = nullptr;
    platform::ValueRef<float> range;
    platform::ValueRef<int> health;
    // Invoked with the target as an attack starts: the handler's OnHitTrigger.
    platform::CallbackList<platform::GameObject*> HitTriggerEvent;
    // What turns to the target: the unit's root. Left null, the object carrying this component.
    platform::Transform* unit = nullptr;

    State state = State::FindTarget;
    platform::Handle<platform::GameObject> CurrentTarget;

    ITargetDetector* TargetDetector() const { return _targetDetector; }

    void OnBattleModeChange(bool mode);

    void Start() override;
    void Update() override;

private:
    ITargetDetector* _targetDetector = nullptr;
    platform::Subscription battleModeSubscription_;
};
