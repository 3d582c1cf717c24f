#include "core/PlayerDataHandler.h"

namespace DataManagement::Handlers {

void PlayerDataHandler::SetInitialValues() {
    data.goldAmount = 0;
    data.level = 0;
    data.crewData = CrewData{};
    MirrorIntoVariables();
}

std::string PlayerDataHandler::GetSaveData() {
    data.goldAmount = goldAmount.value();
    data.level = level.value();
    return WriteRecord(data);
}

bool PlayerDataHandler::Load(std::string_view jsonData, std::string* error) {
    if (!ReadRecord(jsonData, data, error)) return false;
    MirrorIntoVariables();
    return true;
}

void PlayerDataHandler::MirrorIntoVariables() {
    goldAmount.SetValue(data.goldAmount);
    level.SetValue(data.level);
}

}  // namespace DataManagement::Handlers
