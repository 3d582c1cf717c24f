/*
 * Keeps the records of the resource fields and builds one object for each on its island slot. Load
 * or SetInitialValues settles what the container holds, and Init then builds from it, so Init has
 * to come last.
 */
#include "core/ResourceSourceDataHandler.h"

namespace DataManagement::Handlers {

void ResourceSourceDataHandler::Init() {
    // Walks a copy, so that building an object may change container.list without breaking the
    // loop.
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateResourceSource(data);
}

void ResourceSourceDataHandler::SetInitialValues() {
    container.list.clear();
}

std::string ResourceSourceDataHandler::GetSaveData() {
    return WriteRecord(container);
}

bool ResourceSourceDataHandler::Load(std::string_view jsonData, std::string* error) {
    return ReadRecord(jsonData, container, error);
}

platform::GameObject* ResourceSourceDataHandler::CreateResourceSourceData(int slotID,
                                                                          const std::string& key) {
    auto data = std::make_shared<ResourceSourceData>();
    data->slotID = slotID;
    data->key = key;
    // Stored before building, so the record stays in the container, and in the next save, even
    // when no slot is found and null comes back.
    container.list.push_back(data);
    return InstantiateResourceSource(data);
}

platform::GameObject* ResourceSourceDataHandler::InstantiateResourceSource(
    const std::shared_ptr<ResourceSourceData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    if (slot == nullptr) return nullptr;
    return InstantiateWith(std::string(TemplatePrefix) + data->key, slot, data);
}

}  // namespace DataManagement::Handlers
