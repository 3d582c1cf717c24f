/*
 * Keeps the generator records and builds an object for each under its island slot.
 * CreateGeneratorData adds a record and builds at once, while Init builds from the whole list, so
 * island must be set before either runs.
 */
#include "core/GeneratorDataHandler.h"

namespace DataManagement::Handlers {

void GeneratorDataHandler::Init() {
    // Loops over a copy, so a change to container.list during building cannot invalidate the
    // iteration.
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateGenerator(data);
}

void GeneratorDataHandler::SetInitialValues() {
    container.list.clear();
}

std::string GeneratorDataHandler::GetSaveData() {
    return WriteRecord(container);
}

bool GeneratorDataHandler::Load(std::string_view jsonData, std::string* error) {
    return ReadRecord(jsonData, container, error);
}

platform::GameObject* GeneratorDataHandler::CreateGeneratorData(int slotID, const std::string& key) {
    auto data = std::make_shared<GeneratorData>();
    data->slotID = slotID;
    data->key = key;
    data->paidGoldAmount = 0;
    // Kept before building: without a slot or template the result is null, yet the record stays
    // and Init tries it again.
    container.list.push_back(data);
    return InstantiateGenerator(data);
}

platform::GameObject* GeneratorDataHandler::InstantiateGenerator(const std::shared_ptr<GeneratorData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    if (slot == nullptr) return nullptr;
    return InstantiateWith(std::string(TemplatePrefix) + data->key, slot, data);
}

}  // namespace DataManagement::Handlers
