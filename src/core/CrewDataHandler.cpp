#include "core/CrewDataHandler.h"

namespace DataManagement::Handlers {

void CrewDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateCrew(data);
    farmerCount.SetValue(static_cast<int>(container.list.size()));
}

platform::GameObject* CrewDataHandler::CreateCrewData() {
    auto data = std::make_shared<BotCrewData>();
    data->botSpawnID = static_cast<int>(container.list.size());
    container.list.push_back(data);
    farmerCount.Add(1);
    return InstantiateCrew(data);
}

platform::GameObject* CrewDataHandler::InstantiateCrew(const std::shared_ptr<BotCrewData>& crewData) {
    if (crewData == nullptr) return nullptr;
    platform::Transform* const point =
        island != nullptr ? island->CrewSpawnPoint(crewData->botSpawnID) : nullptr;
    return point != nullptr ? InstantiateWith(TemplatePath, point, crewData) : nullptr;
}

}  // namespace DataManagement::Handlers
