#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "content/AssetFiles.h"
#include "economy/ProductLevelData.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kUnlockPointsFile = "unlock_points.json";
inline constexpr std::string_view kStepsFile = "steps.json";

// The steps in order: a std::vector<GameFlow::StepSystem::UnlockStep*> in the engine's assets.
inline constexpr std::string_view kStepListAsset = "StepList";
// Each unlock point is the shared UnlockPointObject named this prefix followed by its name; each
// step is "Steps/<index>", its conditions "Steps/<index>/conditions/<index>".
inline constexpr std::string_view kUnlockPointAssetPrefix = "UnlockPoints/";
inline constexpr std::string_view kStepAssetPrefix = "Steps/";

// The unlock keys; each is also the shared string variable of that name, holding the key, that
// unlock point records link to.
inline constexpr std::array<std::string_view, 9> kUnlockKeys{
    "Store",           "Forest",        "StoneMine",       "CornFarm",        "CrewHR",
    "WeaponGenerator", "BattleTrigger", "ArcherGenerator", "WarriorGenerator"};

// Coins on the ground that the points offered before the first store must leave over.
inline constexpr int kSpareOpeningCoins = 2;

// The shared variables that step conditions may read.
inline constexpr std::array<std::string_view, 8> kConditionIntVariables{
    "goldAmount",       "level",       "clientLevel",  "storeCount",
    "unlockPointCount", "archerCount", "warriorCount", "farmerCount"};
inline constexpr std::array<std::string_view, 1> kConditionBoolVariables{"battleMode"};

// The highest price of an unlock point; the sums of prices must fit an int.
inline constexpr int kHighestPrice = 1000000;

// Reads assets/unlock_points.json and assets/steps.json, checks them against the island's slots
// (assets/island.json) and the order tables (the "orderLevelData" list that RegisterStores fills),
// and registers in engine.assets(): the nine unlock key variables, the unlock point objects (also
// listed in the UnlockPointHolder), the conditions, the steps and the step list. Call it after
// BuildDataHandlers and RegisterStores. False, registering nothing, on bad content, with the file,
// the field and the reason in `error`.
bool RegisterProgression(platform::Engine& engine, ContentError& error);
// The same from parsed content: the island has `slotCount` slots and the stores order from
// `orderLevelData`, one entry per client level (errors about it name assets/stores.json).
bool RegisterProgression(platform::Engine& engine, const platform::Json& unlockPoints,
                         const platform::Json& steps, int slotCount,
                         const std::vector<ProductLevelData>& orderLevelData, ContentError& error);

// Adds the step sequencer, bound to the registered steps and the shared "level", to the scene
// being built ("Game"). Does nothing before RegisterProgression has succeeded.
void BuildProgressionInGame(platform::Engine& engine);

}  // namespace content
