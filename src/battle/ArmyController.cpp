#include "battle/ArmyController.h"

#include "battle/SoldierController.h"
#include "core/ArmyDataHandler.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"

void ArmyController::InitializeArmy() {
    if (dataHandler == nullptr) return;
    // Registering appends nothing to the saved list for a restored soldier, but the copy keeps
    // the walk safe whatever a soldier's start does.
    const std::vector<std::shared_ptr<SoldierData>> records = dataHandler->container.list;
    for (const auto& record : records) {
        if (record == nullptr) continue;
        SoldierController* const soldier =
            record->View ? record->View->GetComponent<SoldierController>() : nullptr;
        if (soldier != nullptr) soldier->PlaceAt(SpawnPoint());
        const glm::vec3 stand = GetStandPosition(record);
        // The soldier runs the walk itself, so that it ends with the soldier if it dies on the way.
        if (soldier != nullptr) soldier->StartRoutine(soldier->GoToStandPosition(stand));
    }
}

glm::vec3 ArmyController::GetStandPosition(SoldierController& soldierController,
                                           const std::shared_ptr<SoldierData>& data) {
    const int n = static_cast<int>(soldiers.size());
    // Capacity is hard: the generators stop at full, so this is a recruit nobody should have made.
    if (n >= static_cast<int>(standPositions.size()) || data == nullptr || dataHandler == nullptr)
        return SpawnPoint();
    auto record = std::make_shared<SoldierData>();
    // The handler numbered the recruit by the saved list's length, which is the roster's.
    record->index = n;
    record->type = data->type;
    record->View = &soldierController.gameObject();
    soldierController.data = record;
    // Saved first, so that whoever hears the full event counts the recruit in the saved army.
    dataHandler->container.list.push_back(record);
    AddSoldierToArmy(record);
    return GetStandPosition(n);
}

glm::vec3 ArmyController::GetStandPosition(const std::shared_ptr<SoldierData>& soldierData) {
    if (soldierData == nullptr) return SpawnPoint();
    AddSoldierToArmy(soldierData);
    return GetStandPosition(soldierData->index);
}

glm::vec3 ArmyController::GetStandPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(standPositions.size()) || standPositions[index] == nullptr)
        return SpawnPoint();
    return standPositions[static_cast<std::size_t>(index)]->position();
}

void ArmyController::AddSoldierToArmy(const std::shared_ptr<SoldierData>& soldier) {
    soldiers.push_back(soldier);
    if (soldiers.size() == standPositions.size()) {
        isArmyFull = true;
        if (isArmyFullEvent != nullptr) isArmyFullEvent->Raise(true);
    }
}

void ArmyController::RemoveSoldierFromArmy(const std::shared_ptr<SoldierData>& soldier) {
    if (soldier == nullptr) return;
    const int i = soldier->index;
    if (i < 0 || i >= static_cast<int>(soldiers.size())) return;
    // A removed record keeps its old index, which by now names a comrade: a second death report
    // must not take that comrade out of the army.
    if (soldiers[static_cast<std::size_t>(i)] != soldier) return;
    soldiers.erase(soldiers.begin() + i);
    if (dataHandler != nullptr) dataHandler->Remove(soldier);
    for (std::size_t k = 0; k < soldiers.size(); ++k)
        soldiers[k]->index = static_cast<int>(k);
    if (isArmyFull) {
        isArmyFull = false;
        if (isArmyFullEvent != nullptr) isArmyFullEvent->Raise(false);
    }
}

glm::vec3 ArmyController::SpawnPoint() const {
    return spawnPosition != nullptr ? spawnPosition->position() : transform().position();
}
