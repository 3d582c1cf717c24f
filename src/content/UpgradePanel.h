#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform
class StackController;

namespace content {

inline constexpr std::string_view kUpgradesFile = "upgrades.json";
// Where RegisterUpgrades keeps the checked values in the engine's assets (an UpgradeSettings).
inline constexpr std::string_view kUpgradeSettingsAsset = "UpgradeSettings";

// The upgrades of the panel by their stable names: the names key the saved steps, so they must
// never change. Panel order.
inline constexpr std::string_view kPlayerBagUpgrade = "PlayerBag";
inline constexpr std::string_view kCrewBagUpgrade = "CrewBag";
inline constexpr std::string_view kWalkingSpeedUpgrade = "WalkingSpeed";
inline constexpr std::array<std::string_view, 3> kUpgradeNames{kPlayerBagUpgrade, kCrewBagUpgrade,
                                                               kWalkingSpeedUpgrade};

// App-wide names the panel is wired to.
inline constexpr std::string_view kOpenUpgradePanelChannel = "openUpgradePanelEvent";
inline constexpr std::string_view kUpgradeItemChannel = "upgradeItemEvent";
inline constexpr std::string_view kCanUpgradeVariable = "canUpgrade";
inline constexpr std::string_view kBattleModeVariable = "battleMode";
// The player's speed limit, units per second, which the walking speed steps raise.
inline constexpr std::string_view kTopSpeedVariable = "playerTopSpeed";
// The shared step of an upgrade, "upgradeIndex.PlayerBag", and its price list, "prizeConfig.PlayerBag".
std::string UpgradeIndexVariable(std::string_view upgrade);
std::string PrizeConfigList(std::string_view upgrade);

// Objects of the panel, by name, for whatever presses its buttons:
//   UpgradePanelButton               the screen button that opens (and closes) the panel
//   UpgradePanel                     the panel, inactive while closed
//   UpgradePanelClose                its close button
//   UpgradeRow/<name>                one row per upgrade (names above)
//   UpgradeRow/<name>/Buy            the row's buy button
inline constexpr std::string_view kUpgradePanelButton = "UpgradePanelButton";
inline constexpr std::string_view kUpgradeScreen = "UpgradeScreen";
inline constexpr std::string_view kUpgradePanel = "UpgradePanel";
inline constexpr std::string_view kUpgradePanelClose = "UpgradePanelClose";
std::string UpgradeRowName(std::string_view upgrade);
std::string UpgradeBuyButtonName(std::string_view upgrade);
// The full sign beside the player's bag (a child of the bag): at a fixed height over the bag's
// foot, and a world offset to the side that the player's turning does not swing round.
inline constexpr std::string_view kBagFullSign = "FullSign";
inline constexpr glm::vec3 kBagFullSignHeight{0.0f, 0.3f, 0.0f};
inline constexpr glm::vec3 kBagFullSignBeside{-1.1f, 0.0f, 0.0f};

// The designer values of assets/upgrades.json.
struct UpgradeSettings {
    // Price of each step, first step first; 0 is free.
    std::vector<int> playerBagPrices;
    int playerBagCapacityPerStep = 4;  // items the player's bag gains per step
    std::vector<int> crewBagPrices;
    int crewBagCapacityPerStep = 3;  // items each crew bot's bag gains per step
    std::vector<int> walkingSpeedPrices;
    float walkingSpeedPerStep = 0.6f;  // added to the player's speed limit per step, units per second
};

// Checks the file's content; false with the field and the reason in `error`, leaving `settings`
// untouched.
bool ReadUpgradeSettings(const platform::Json& json, std::string_view file, UpgradeSettings& settings,
                         ContentError& error);

// Reads assets/upgrades.json and registers the settings, the steps' shared variables, the price
// lists, the channels and canUpgrade. After RegisterPlayer (the speeds start from the player's).
bool RegisterUpgrades(platform::Engine& engine, ContentError& error);
bool RegisterUpgrades(platform::Engine& engine, const platform::Json& content, std::string_view file,
                      ContentError& error);

// The capacity of a bag that starts at `baseCapacity`, at every step of the upgrade (step 0 first).
// Just the base when the upgrades are not registered.
std::vector<int> BagCapacities(platform::Engine& engine, std::string_view upgrade, int baseCapacity);

// The player's speed limit at every step of the walking speed upgrade (step 0 first).
std::vector<float> WalkingSpeeds(const UpgradeSettings& settings);

// Makes `bag` follow the capacity steps of `upgrade` (kPlayerBagUpgrade, kCrewBagUpgrade) from
// its present itemLimit on. Does nothing when the upgrades are not registered.
void AddBagCapacityUpgrade(StackController& bag, std::string_view upgrade);
// The player template's part: the bag's capacity steps with the full sign over the bag, which
// rises with them, and the walking speed steps.
void AddPlayerUpgrades(platform::GameObject& player, StackController& bag);

// The screen button and the panel of upgrade rows, in the scene being built. Also keeps
// canUpgrade = !battleMode for as long as the scene lives.
void BuildUpgradePanelInGame(platform::Engine& engine);

}  // namespace content
