#pragma once

#include "platform/CallbackList.h"
#include "platform/Component.h"

// On a unit's animated model: the attack clip calls OnHit at its hit frame and OnHitComplete at
// its end, and each passes the call on to what the unit bound.
class AttackEventReceiver : public platform::Component {
public:
    platform::CallbackList<> animatorHitEvent;
    platform::CallbackList<> animatorHitCompleteEvent;

    void OnHit() { animatorHitEvent.Invoke(); }
    void OnHitComplete() { animatorHitCompleteEvent.Invoke(); }
};
