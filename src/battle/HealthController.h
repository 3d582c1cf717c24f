#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"

// A unit's health as the fight sees it: the target detectors test it, the attacks lower it, and
// it refills in one step once the unit has taken no damage for recoverDelay seconds.
class HealthController : public platform::Component {
public:
    platform::ValueRef<int> health;        // current health, the unit's own variable
    platform::ValueRef<int> healthPool;    // full health
    platform::ValueRef<int> recoverDelay;  // seconds of quiet before the refill

    double nextRecoverTime() const { return _nextRecoverTime; }

    void Start() override;
    void Update() override;

private:
    void OnHealthChange(int value);

    double _nextRecoverTime = 0.0;
    platform::Subscription healthSubscription_;
};
