#pragma once

#include "battle/TargetDetector.h"

// On the player character and the army's soldiers: the enemy island's soldiers are the targets.
class PlayerTargetDetector : public TargetDetector {
public:
    platform::Channel<>* battleStartedEvent = nullptr;

    void Awake() override { Subscribe(battleStartedEvent); }

protected:
    void BuildTargets() override;
};
