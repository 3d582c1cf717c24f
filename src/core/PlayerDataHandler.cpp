/*
 * Moves the player's gold and level between the saved record and the shared variables. Loading and
 * resetting write the record first and then mirror it out; saving copies the variables back,
 * adding coins not yet landed.
 */
#include "core/PlayerDataHandler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace DataManagement::Handlers {

void PlayerDataHandler::SetInitialValues() {
    data.goldAmount = 0;
    data.level = 0;
    data.crewData = CrewData{};
    MirrorIntoVariables();
}

std::string PlayerDataHandler::GetSaveData() {
    std::int64_t flying =
        goldOnTheWay != nullptr ? static_cast<std::int64_t>(goldOnTheWay->itemData.size()) : 0;
    if (const auto treasure = treasureToCollect.lock())
        flying += static_cast<std::int64_t>(treasure->itemData.size());
    // Added in 64 bits and capped: 2147483640 gold plus 10 flying saves 2147483647 instead of
    // overflowing. The shared variable is left alone, so the next save doesn't count the same
    // coins twice.
    data.goldAmount = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{goldAmount.value()} + flying, std::numeric_limits<int>::max()));
    data.level = level.value();
    return WriteRecord(data);
}

bool PlayerDataHandler::Load(std::string_view jsonData, std::string* error) {
    // A failed read leaves the shared variables as they were.
    if (!ReadRecord(jsonData, data, error)) return false;
    MirrorIntoVariables();
    return true;
}

void PlayerDataHandler::MirrorIntoVariables() {
    goldAmount.SetValue(data.goldAmount);
    level.SetValue(data.level);
}

}  // namespace DataManagement::Handlers
