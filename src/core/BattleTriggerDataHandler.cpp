/*
 * Keeps the trigger records and spawns their objects at island slots. Load only fills the list, so
 * Init has to follow it before restored triggers appear.
 */
#include "core/BattleTriggerDataHandler.h"

namespace DataManagement::Handlers {

void BattleTriggerDataHandler::Init() {
    // Loops over a copy, so a change to the list during spawning cannot invalidate the iteration.
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateBattleTrigger(data);
}

void BattleTriggerDataHandler::SetInitialValues() {
    container.list.clear();
}

std::string BattleTriggerDataHandler::GetSaveData() {
    return WriteRecord(container);
}

bool BattleTriggerDataHandler::Load(std::string_view jsonData, std::string* error) {
    return ReadRecord(jsonData, container, error);
}

platform::GameObject* BattleTriggerDataHandler::CreateBattleTriggerData(int slotID) {
    auto data = std::make_shared<BattleTriggerData>();
    data->slotID = slotID;
    // Joins the list before spawning, so the record is saved even when null is returned.
    container.list.push_back(data);
    return InstantiateBattleTrigger(data);
}

platform::GameObject* BattleTriggerDataHandler::InstantiateBattleTrigger(
    const std::shared_ptr<BattleTriggerData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    return slot != nullptr ? InstantiateWith(TemplatePath, slot, data) : nullptr;
}

}  // namespace DataManagement::Handlers
