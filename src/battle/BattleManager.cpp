#include "battle/BattleManager.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

BattleManager* BattleManager::Instance = nullptr;

void BattleManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        engine().Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void BattleManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BattleManager::OnBattleStarted(const IslandInfo&) {
    // The battle routine comes with the enemy islands.
}
