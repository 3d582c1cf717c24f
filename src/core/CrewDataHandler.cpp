#include "core/CrewDataHandler.h"

namespace DataManagement::Handlers {

void CrewDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateCrew(data);
    farmerCount.SetValue(static_cast<int>(container.list.size()));
}

platform::GameObject* CrewDataHandler::CreateCrewData() {
    // Bot n stands on spawn point n: a record for a point that does not exist would be refused
    // as damage by the next load, and the whole crew with it.
    const int points = island != nullptr ? island->crewSpawnPointCount() : 0;
    if (static_cast<int>(container.list.size()) >= points) return nullptr;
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
