#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/ChapterInfo.h"

namespace platform {
class Engine;
}

namespace content {

// App-wide names the battle map is wired to.
inline constexpr std::string_view kOpenBattleMapChannel = "openBattleMapEvent";
inline constexpr std::string_view kCloseBattleMapChannel = "closeBattleMapEvent";
inline constexpr std::string_view kStartUpgradeSequenceChannel = "startUpgradeSequenceEvent";
inline constexpr std::string_view kShipLevelVariable = "shipLevel";

// The map island template and the looks of a map island by raft level ("DummyIslands/0", "/1").
inline constexpr std::string_view kDummyIslandTemplate = "Island/DummyIsland";
inline constexpr std::string_view kDummyIslandLooks = "DummyIslands/";
inline constexpr int kShipLevels = 2;

// Objects of the map, by name, for whatever taps it:
//   BattleMap                  the overlay (BattleUIHandler, BattleMapController)
//   BattleMapClose             its close button
//   BattleMapPlace <i>         map place i; the map island under it is the button to tap
//   PlayerRaft                 the raft with the crew count
inline constexpr std::string_view kBattleMap = "BattleMap";
inline constexpr std::string_view kBattleMapClose = "BattleMapClose";
inline constexpr std::string_view kPlayerRaft = "PlayerRaft";
std::string BattleMapPlaceName(int place);

// Registers the map island templates, the channels and shipLevel.
void RegisterBattleMap(platform::Engine& engine);

// The overlay in the game scene being built, after the battle manager, which gets it as its map.
// Opens on openBattleMapEvent, closes on closeBattleMapEvent.
void BuildBattleMapInGame(platform::Engine& engine);

}  // namespace content
