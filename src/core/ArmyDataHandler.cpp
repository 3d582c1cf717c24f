/*
 * Turns soldier records into objects, for a restored roster and for new recruits alike. Both paths
 * meet in InstantiateSoldier, which raises the type's count once the object exists; Remove drops
 * the record and lowers the count.
 */
#include "core/ArmyDataHandler.h"

#include <algorithm>

namespace DataManagement::Handlers {

void ArmyDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateSoldier(data);
}

platform::GameObject* ArmyDataHandler::CreateSoldier(const std::string& key) {
    auto data = std::make_shared<SoldierData>();
    data->type = key;
    // With five records in the roster, the recruit gets index 5.
    data->index = static_cast<int>(container.list.size());
    return InstantiateSoldier(data);
}

platform::GameObject* ArmyDataHandler::InstantiateSoldier(const std::shared_ptr<SoldierData>& soldierData) {
    if (soldierData == nullptr) return nullptr;
    platform::GameObject* const soldier = Spawn(std::string(TemplatePrefix) + soldierData->type, nullptr);
    // No object, no soldier: the counts stay as they are.
    if (soldier == nullptr) return nullptr;
    soldierData->View = soldier;
    BindRecord(*soldier, soldierData);
    if (platform::ValueRef<int>* const count = CountOf(soldierData->type)) count->Add(1);
    return soldier;
}

void ArmyDataHandler::Remove(const std::shared_ptr<SoldierData>& data) {
    if (data == nullptr) return;
    auto& list = container.list;
    // Matches by pointer, so another record with equal fields stays.
    list.erase(std::remove(list.begin(), list.end(), data), list.end());
    // Lowered even for a record that never joined the roster, as the count rises at spawning, not
    // on joining.
    if (platform::ValueRef<int>* const count = CountOf(data->type)) count->Add(-1);
}

// Null for other types, which spawn uncounted.
platform::ValueRef<int>* ArmyDataHandler::CountOf(const std::string& type) {
    if (type == "Archer") return &archerCount;
    if (type == "Warrior") return &warriorCount;
    return nullptr;
}

}  // namespace DataManagement::Handlers
