#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
class AnimatorController;
class GameObject;
}  // namespace platform
class OrderItemView;

namespace content {

inline constexpr std::string_view kHiringFile = "crew_hr.json";

inline constexpr std::string_view kCrewHRTemplate = "CrewHR";
inline constexpr std::string_view kCrewHRItemTemplate = "CrewHRItem";
// The value list of candidate prices, by the number of bots hired so far.
inline constexpr std::string_view kCrewPriceList = "crewPriceList";
// The shared float of base seconds per payment step.
inline constexpr std::string_view kHiringDeliveryDelayVariable = "hiringItemDeliveryDelay";

// The designer's hiring values.
struct HiringSettings {
    float itemDeliveryDelay = 1.0f;
    float spawnInterval = 3.0f;
    std::vector<int> crewPriceList;
    int queueLimit = 2;
    float queueMoveDuration = 1.2f;
    float queueSpacing = 2.2f;
    float goldMoveDuration = 0.35f;
    float goldArcHeight = 1.0f;
    // Coins shown on a candidate's pile; the rest vanish as they land.
    int shownCoins = 12;
};

// A figure walking in (trigger "Run"), then standing and waiting (trigger "Idle").
std::shared_ptr<platform::AnimatorController> MakeRunIdleAnimator(const std::string& name);

// Whether the coin ("Gold") and the stores' price line ("OrderItemView") are registered, which a
// station taking gold under a price tag needs; else `error` names the file and what `station`
// is missing.
bool HasCoinAndPriceTagTemplates(platform::Engine& engine, std::string_view file, std::string_view station,
                                 ContentError& error);

// A price tag floating at `localPosition` over `parent`: the stores' order line of `width`, with
// the gold icon and the amount. Null without the stores' "OrderItemView" template.
OrderItemView* AddGoldPriceTag(platform::GameObject& parent, const glm::vec3& localPosition, float width);

// Reads and checks the hiring file; false with the field and the reason in `error`. The price list
// needs an entry for every bot the island can hold (`crewSpawnPoints`).
bool ReadHiringSettings(const platform::Json& json, std::string_view file, int crewSpawnPoints,
                        HiringSettings& settings, ContentError& error);

// Reads assets/crew_hr.json (and the island's crew spawn points) and registers the price list,
// the delay variable and the templates "CrewHR" and "CrewHRItem". Call it after the stores (the
// price tag is their "OrderItemView") and the data handlers. False, registering nothing, on bad
// content.
bool RegisterHiring(platform::Engine& engine, ContentError& error);
// The same from the file's parsed content.
bool RegisterHiring(platform::Engine& engine, const platform::Json& json, std::string_view file,
                    int crewSpawnPoints, ContentError& error);

}  // namespace content
