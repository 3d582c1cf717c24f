#pragma once

#include <string_view>
#include <vector>

#include "content/AssetFiles.h"
#include "content/IslandLayout.h"
#include "platform/Json.h"
#include "production/RecipeData.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kProductionFile = "production.json";

inline constexpr std::string_view kWeaponGeneratorTemplate = "WeaponGenerator";
// The effect of a level-up.
inline constexpr std::string_view kGeneratorUpgradeEffectTemplate = "Effects/GeneratorUpgrade";
// The value lists a generator reads: the recipe of each level, and the level-up prices (the same
// list the new generator's first price comes from).
inline constexpr std::string_view kRecipeValueList = "recipeValueList";
inline constexpr std::string_view kGenerateIntervalVariable = "generateInterval";
inline constexpr std::string_view kProductionSettingsAsset = "ProductionSettings";
// The largest amount a recipe line or a pile may hold; far above any sensible recipe.
inline constexpr int kLargestRecipeAmount = 100;

// The designer's weapon generator values.
struct ProductionSettings {
    // Seconds of one crafting animation.
    float generateInterval = 2.0f;
    // One per level: level-ups + 1.
    std::vector<Production::RecipeData> recipes;
    // Both input piles, and the output pile of weapon boxes; their positions are the template's.
    PileLayout inputPiles;
    PileLayout outputPile;
    // Seconds between two boxes handed to the player at the output pile.
    float pickupInterval = 0.2f;
};

// Reads and checks the production file. `levelUps` is the number of level-up prices
// (weaponGeneratorUpgradeCost of the data handlers file): there must be one recipe more. False,
// changing nothing, with every problem in `error`.
bool ReadProductionSettings(const platform::Json& json, std::string_view file, int levelUps,
                            ProductionSettings& settings, ContentError& error);

// Reads assets/production.json and registers the "WeaponGenerator" template and its level-up
// effect. After the data handlers (their price list decides the number of recipes).
bool RegisterGenerators(platform::Engine& engine, ContentError& error);
bool RegisterGenerators(platform::Engine& engine, const platform::Json& json, std::string_view file,
                        ContentError& error);

}  // namespace content
