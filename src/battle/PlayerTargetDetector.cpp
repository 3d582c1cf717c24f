/*
 * Gathers the enemy island's soldiers through AddTarget, skipping null entries; with no battle
 * manager or no island it returns without adding any.
 */
#include "battle/PlayerTargetDetector.h"

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "platform/GameObject.h"

void PlayerTargetDetector::BuildTargets() {
    if (BattleManager::Instance == nullptr || BattleManager::Instance->EnemyIsland == nullptr) return;
    const auto& enemies = BattleManager::Instance->EnemyIsland->Enemies;
    _targets.reserve(enemies.size());
    for (EnemySoldierController* enemy : enemies) {
        if (enemy != nullptr) AddTarget(&enemy->gameObject());
    }
}
