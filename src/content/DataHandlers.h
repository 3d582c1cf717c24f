#pragma once

#include <string_view>

#include "content/AssetFiles.h"
#include "content/IslandLayout.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}
namespace DataManagement {
class DataManager;
}

namespace content {

// The designer file that lists the data handlers: their stable names (the snapshot's keys) and
// their order (the order of every pass of the snapshot store); and the values the handlers price
// new records with.
inline constexpr std::string_view kDataHandlersFile = "data_handlers.json";

// Where the store and its helpers are registered in the engine's assets. Every handler is
// registered as its own class under its class name ("StoreDataHandler", ...).
inline constexpr std::string_view kDataManagerAsset = "DataManager";
inline constexpr std::string_view kDataCreationHandlerAsset = "DataCreationHandler";
inline constexpr std::string_view kIslandSlotsAsset = "IslandSlots";
inline constexpr std::string_view kUnlockPointHolderAsset = "UnlockPointHolder";
// The DataManagement::SaveLimits that every handler checks saved counts against.
inline constexpr std::string_view kSaveLimitsAsset = "SaveLimits";
// The value list of the weapon generators' upgrade prices, first upgrade first; the file's
// "weaponGeneratorUpgradeCost".
inline constexpr std::string_view kWeaponGeneratorUpgradeCostList = "weaponGeneratorUpgradeCost";
// A std::vector<std::string> of messages for the in-game debug console.
inline constexpr std::string_view kDebugConsoleAsset = "debugConsole";

// Builds the snapshot store with its thirteen handlers, in the file's order, into engine.assets(),
// and binds them to the shared variables and lists they mirror. On bad content nothing is
// registered: null, with every problem (field and reason) in `error`.
DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, ContentError& error);
// The same from the file's parsed content (`file` names it in errors).
DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, const platform::Json& content,
                                               std::string_view file, ContentError& error);

// Fills the limits of saved counts from the registered designer data (player, stores, unlock
// points, steps, upgrade prices) and the island. Call it once everything is registered; until
// then the handlers take any count that is not negative.
void FillSaveLimits(platform::Engine& engine, const IslandLayout& island);

}  // namespace content
