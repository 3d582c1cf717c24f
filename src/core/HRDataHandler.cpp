/*
 * Keeps the hiring stations' records and builds their objects. A new record enters the container
 * first, then takes the same path as a loaded one: slot number to transform, then the template is
 * instantiated there with the shared record. Load and SetInitialValues change only records; Init
 * builds from whatever the container then holds.
 */
#include "core/HRDataHandler.h"

namespace DataManagement::Handlers {

void HRDataHandler::Init() {
    // Iterates over a copy, so the loop stays valid if building an object changes the container.
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateCrewHR(data);
}

void HRDataHandler::SetInitialValues() {
    container.list.clear();
}

std::string HRDataHandler::GetSaveData() {
    return WriteRecord(container);
}

bool HRDataHandler::Load(std::string_view jsonData, std::string* error) {
    return ReadRecord(jsonData, container, error);
}

platform::GameObject* HRDataHandler::CreateHirePlatformData(int slotID) {
    auto data = std::make_shared<CrewHRData>();
    data->slotID = slotID;
    // Stored before building, so the record is saved even if no slot is found and null is
    // returned.
    container.list.push_back(data);
    return InstantiateCrewHR(data);
}

platform::GameObject* HRDataHandler::InstantiateCrewHR(const std::shared_ptr<CrewHRData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    return slot != nullptr ? InstantiateWith(TemplatePath, slot, data) : nullptr;
}

}  // namespace DataManagement::Handlers
