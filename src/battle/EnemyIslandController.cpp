/*
 * Tracks the living soldiers of one island and opens its treasure when the list runs out. Init
 * comes first: it collects the soldiers, lays out the pile and closes the pickup zone. Deaths then
 * arrive through OnSoldierDied until the last one leads to Defeated.
 */
#include "battle/EnemyIslandController.h"

#include <algorithm>
#include <memory>

#include "battle/EnemySoldierController.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"

void EnemyIslandController::Init(const IslandInfo& info) {
    Info = info;
    CollectEnemies();
    if (treasureStack != nullptr) {
        treasureData_->itemData.clear();
        // A negative goldCount would turn into a huge size in the cast; raised to 0 it reserves
        // nothing, and the loop adds no coin.
        treasureData_->itemData.reserve(static_cast<std::size_t>(std::max(0, info.goldCount)));
        for (int i = 0; i < info.goldCount; ++i) {
            auto coin = std::make_shared<StackItemData>();
            coin->type = "Gold";
            treasureData_->itemData.push_back(std::move(coin));
        }
        treasureStack->Init(*treasureData_);
    }
    if (treasureCollider != nullptr) treasureCollider->SetEnabled(false);
    // Must follow the switching off of the collider, since Defeated switches it on.
    if (Enemies.empty()) Defeated();
}

void EnemyIslandController::CollectEnemies() {
    Enemies.clear();
    gameObject().GetComponentsInChildren<EnemySoldierController>(Enemies, true);
}

void EnemyIslandController::OnSoldierRemoved(EnemySoldierController* soldier) {
    Enemies.erase(std::remove(Enemies.begin(), Enemies.end(), soldier), Enemies.end());
}

void EnemyIslandController::OnSoldierDied(EnemySoldierController* soldier) {
    Enemies.erase(std::remove(Enemies.begin(), Enemies.end(), soldier), Enemies.end());
    if (Enemies.empty()) Defeated();
}

void EnemyIslandController::Defeated() {
    // The flag is set before the callbacks run, so they already see a beaten island, and a
    // repeated call does not invoke them again.
    const bool first = !isDefeated;
    isDefeated = true;
    if (treasureCollider != nullptr) treasureCollider->SetEnabled(true);
    if (first) onDefeated.Invoke();
}
