/*
 * Lists the battle's owner and then the views of the army's soldiers, as BattleManager and the
 * army data stand at the time of the call.
 */
#include "battle/EnemyTargetDetector.h"

#include "battle/BattleManager.h"
#include "characters/OwnerController.h"
#include "core/ArmyDataHandler.h"
#include "platform/GameObject.h"

void EnemyTargetDetector::BuildTargets() {
    const std::size_t soldiers = armyDataHandler != nullptr ? armyDataHandler->container.list.size() : 0;
    // One place more than the soldiers, for the owner.
    _targets.reserve(soldiers + 1);
    if (BattleManager::Instance != nullptr && BattleManager::Instance->owner != nullptr) {
        AddTarget(&BattleManager::Instance->owner->gameObject());
    }
    if (armyDataHandler == nullptr) return;
    for (const auto& soldier : armyDataHandler->container.list) {
        if (soldier != nullptr) AddTarget(soldier->View.get());
    }
}
