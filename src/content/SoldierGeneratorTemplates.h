#pragma once

#include <string_view>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kSoldierGeneratorsFile = "soldier_generators.json";

inline constexpr std::string_view kWarriorGeneratorTemplate = "Generators/WarriorGenerator";
inline constexpr std::string_view kArcherGeneratorTemplate = "Generators/ArcherGenerator";
// The settings as registered, for the save's limits.
inline constexpr std::string_view kSoldierGeneratorSettingsAsset = "SoldierGeneratorSettings";
// The shared floats of both stations, so they can be tuned while playing.
inline constexpr std::string_view kSoldierDeliveryDelayVariable = "soldierItemDeliveryDelay";
inline constexpr std::string_view kSoldierGenerateIntervalVariable = "soldierGenerateInterval";

// One station's prices.
struct SoldierPrice {
    int goldNeed = 20;
    int increment = 5;
};

// The designer's soldier generator values.
struct SoldierGeneratorSettings {
    float itemDeliveryDelay = 1.0f;
    float generateInterval = 2.0f;
    SoldierPrice warrior;
    SoldierPrice archer;
    // Coins shown on a station's pile until its recruit comes; the rest vanish as they land.
    int shownCoins = 10;
};

// The dearest price a station may start at or rise by: far above any sensible price, and safe to
// add up for every soldier an army can hold.
inline constexpr int kDearestRecruit = 100000;

// Reads and checks the file; false with the field and the reason in `error`.
bool ReadSoldierGeneratorSettings(const platform::Json& json, std::string_view file,
                                  SoldierGeneratorSettings& settings, ContentError& error);

// Reads assets/soldier_generators.json and registers the two stations' templates and their
// shared variables. Call it after the stores (the price sign is their "OrderItemView") and the
// data handlers. False, registering nothing, on bad content.
bool RegisterSoldierGenerators(platform::Engine& engine, ContentError& error);
bool RegisterSoldierGenerators(platform::Engine& engine, const platform::Json& json, std::string_view file,
                               ContentError& error);

}  // namespace content
