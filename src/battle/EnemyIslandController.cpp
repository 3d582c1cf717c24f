#include "battle/EnemyIslandController.h"

#include <algorithm>

#include "battle/EnemySoldierController.h"
#include "platform/GameObject.h"

void EnemyIslandController::CollectEnemies() {
    Enemies.clear();
    gameObject().GetComponentsInChildren<EnemySoldierController>(Enemies, true);
}

void EnemyIslandController::OnSoldierRemoved(EnemySoldierController* soldier) {
    Enemies.erase(std::remove(Enemies.begin(), Enemies.end(), soldier), Enemies.end());
}

void EnemyIslandController::OnSoldierDied(EnemySoldierController* soldier) {
    Enemies.erase(std::remove(Enemies.begin(), Enemies.end(), soldier), Enemies.end());
    if (Enemies.empty()) isDefeated = true;
}
