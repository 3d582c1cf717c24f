#pragma once

#include "battle/TargetDetector.h"

namespace DataManagement::Handlers {
class ArmyDataHandler;
}

// On the enemy island's soldiers: the player character first, then the army's soldiers in the
// order of the saved army list.
class EnemyTargetDetector : public TargetDetector {
public:
    platform::Channel<>* BattleStartedEvent = nullptr;
    DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;

    void Awake() override { Subscribe(BattleStartedEvent); }

protected:
    void BuildTargets() override;
};
