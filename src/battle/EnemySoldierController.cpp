#include "battle/EnemySoldierController.h"

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

void EnemySoldierController::Start() {
    if (BattleManager::Instance != nullptr) _parentIsland = BattleManager::Instance->EnemyIsland;
    if (platform::Variable<int>* variable = health.variable()) {
        subscription_ = variable->Changed.Subscribe([this](int value) { OnHealthChange(value); });
    }
}

void EnemySoldierController::OnDestroy() {
    // The island's list holds plain pointers and is read at the next battle's start.
    if (dead_) return;
    if (EnemyIslandController* island = _parentIsland.get()) island->OnSoldierRemoved(this);
}

void EnemySoldierController::OnHealthChange(int value) {
    // Health can fall further after death (an arrow already in the air); the island hears it once.
    if (value > 0 || dead_) return;
    dead_ = true;
    if (EnemyIslandController* island = _parentIsland.get()) island->OnSoldierDied(this);
    if (enemyDeathEvent != nullptr) enemyDeathEvent->Raise();
    engine().Destroy(&gameObject(), kRemoveDelay);
}
