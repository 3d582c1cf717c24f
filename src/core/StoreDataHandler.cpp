/*
 * Keeps the store records and the client level, and builds one station per record on its island
 * slot. Load only fills the container and the live level. Init builds the stations from it, so
 * island has to be set by then or nothing appears.
 */
#include "core/StoreDataHandler.h"

namespace DataManagement::Handlers {

void StoreDataHandler::Init() {
    // A copy: a station's Init may add records, and those build themselves.
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateStore(data);
}

void StoreDataHandler::SetInitialValues() {
    container.list.clear();
    container.clientLevel = 0;
    clientLevel.SetValue(0);
}

std::string StoreDataHandler::GetSaveData() {
    // During play the live value counts; the container's copy is refreshed only here.
    container.clientLevel = clientLevel.value();
    return WriteRecord(container);
}

bool StoreDataHandler::Load(std::string_view jsonData, std::string* error) {
    if (!ReadRecord(jsonData, container, error)) return false;
    clientLevel.SetValue(container.clientLevel);
    return true;
}

platform::GameObject* StoreDataHandler::CreateStoreData(int slotID) {
    auto data = std::make_shared<StoreData>();
    data->slotID = slotID;
    // Listed before building, so the record stays even when no station can be built.
    container.list.push_back(data);
    return InstantiateStore(data);
}

platform::GameObject* StoreDataHandler::InstantiateStore(const std::shared_ptr<StoreData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    return slot != nullptr ? InstantiateWith(TemplatePath, slot, data) : nullptr;
}

}  // namespace DataManagement::Handlers
