#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "content/IslandLayout.h"
#include "economy/ProductLevelData.h"
#include "platform/Json.h"

namespace platform {
class Engine;
class Transform;
}  // namespace platform

namespace content {

inline constexpr std::string_view kStoresFile = "stores.json";

inline constexpr std::string_view kStoreTemplate = "Store";
inline constexpr std::string_view kClientTemplate = "Client";
// One entry of an order panel; other stations that show a product line may use it too.
inline constexpr std::string_view kOrderItemViewTemplate = "OrderItemView";
inline constexpr std::string_view kStoreBarrierTemplate = "StoreBarrier";

// The value list of the order tables, one entry per client level.
inline constexpr std::string_view kOrderLevelDataList = "orderLevelData";
// The channels a store raises.
inline constexpr std::string_view kOrderCompleteChannel = "orderCompleteEvent";
inline constexpr std::string_view kCantSellChannel = "cantSellEvent";
// The checked content of the stores file, for the scene builder.
inline constexpr std::string_view kStoreSettingsAsset = "StoreSettings";

// What clients may order: the item types that someone can harvest...
inline constexpr std::array<std::string_view, 5> kHarvestableTypes{"Wood", "Stone", "Metal", "Fish", "Corn"};
// ... and what the stations craft from them.
inline constexpr std::array<std::string_view, 1> kCraftedTypes{"WeaponBox"};
// The first client levels that the opening steps reach must have an order table.
inline constexpr int kMinimumClientLevels = 4;

// A barrier across part of the island that goes once `storeId` stores exist.
struct StoreBarrierPlacement {
    int storeId = 1;
    glm::vec3 position{0.0f};  // on the island
    glm::vec3 size{1.0f};
};

// The designer's store values.
struct StoreSettings {
    float spawnInterval = 2.0f;
    float itemTransportDuration = 1.0f;
    float clientSpeed = 3.0f;
    float clientStoppingDistance = 0.1f;
    int basketLimit = 40;
    float basketMoveDuration = 0.3f;
    PileLayout paymentPile;  // its position is the template's business
    std::vector<ProductLevelData> orderLevelData;
    std::vector<StoreBarrierPlacement> barriers;
};

// Reads and checks the stores file's content; false with the field and the reason in `error`.
// An order of an item type that nobody can harvest is refused, and so is a basket too small for
// the largest order of a level.
bool ReadStoreSettings(const platform::Json& json, std::string_view file, StoreSettings& settings,
                       ContentError& error);

// Reads assets/stores.json and registers the order tables and the templates "Store", "Client",
// "OrderItemView" and "StoreBarrier". Call it after the item templates are registered: every
// ordered type and the "Gold" coin must have one. Safe to call again (it replaces what it
// registered). False, registering nothing, on bad content.
bool RegisterStores(platform::Engine& engine, ContentError& error);

// A barrier must run across the whole island (from one edge to the opposite one), or the player
// walks round its end. False with the barrier and the reason in `error`.
bool CheckStoreBarriers(const StoreSettings& settings, const IslandLayout& island, ContentError& error);
// The same for the registered stores file; true before RegisterStores has succeeded.
bool CheckStoreBarriersReachTheShore(platform::Engine& engine, const IslandLayout& island,
                                     ContentError& error);

// Places the store barriers of the stores file under `island` (inside the "Game" scene's
// builder). Does nothing before RegisterStores has succeeded.
void BuildStoreBarriersInGame(platform::Engine& engine, platform::Transform& island);

}  // namespace content
