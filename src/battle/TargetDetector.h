#pragma once

#include <vector>

#include "battle/ITargetDetector.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

class HealthController;

// What both sides' detectors share: the candidate list, filled when the battle starts, and the
// choice made every frame. The candidates are the opponents' health controllers; a dead one stays
// in the list and is passed over by its health.
class TargetDetector : public platform::Component, public ITargetDetector {
public:
    platform::ValueRef<float> range;  // farthest distance a target is chosen at
    platform::ValueRef<int> health;   // the own unit's
    platform::Variable<bool>* isBattleMode = nullptr;

    platform::GameObject* Target() const override { return _target.get(); }
    const std::vector<platform::Handle<HealthController>>& targets() const { return _targets; }

    // Runs ahead of the attack, the movement and the formation, which read the choice of this frame.
    int ExecutionOrder() const override { return -10; }
    void Update() override;

    // Walks the candidates: the nearest living one within range, the later one on a tie. Allocates
    // nothing; public so that benchmarks and tests can run it on its own.
    void ChooseTarget();

protected:
    // Rebuilt on every battle start by the side's own rule.
    virtual void BuildTargets() = 0;
    void AddTarget(platform::GameObject* unit);
    void Subscribe(platform::Channel<>* battleStarted);

    std::vector<platform::Handle<HealthController>> _targets;

private:
    platform::Handle<platform::GameObject> _target;
    platform::Subscription battleStartedSubscription_;
};
