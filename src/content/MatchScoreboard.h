#pragma once

#include <string_view>

#include "content/AssetFiles.h"
#include "frame/MatchRules.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kMatchFile = "match.json";
inline constexpr std::string_view kMatchRulesAsset = "MatchRules";
inline constexpr std::string_view kScoreboard = "Scoreboard";
inline constexpr std::string_view kBlueSide = "Scoreboard/Blue";
inline constexpr std::string_view kRedSide = "Scoreboard/Red";
inline constexpr std::string_view kRemainingTime = "Scoreboard/Time";

// Bounds of the match rules, beyond any sensible value.
inline constexpr int kMostPointsPerCoin = 100;
inline constexpr float kStrongestOpponent = 10.0f;
inline constexpr float kFastestPace = 100.0f;
inline constexpr int kLargestOpponentScore = 10000;

// Reads and checks the content of the match rules file; false, `rules` untouched, with every
// problem in `error`.
bool ReadMatchRules(const platform::Json& json, std::string_view file, MatchRules& rules,
                    ContentError& error);

// Loads assets/match.json into the shared "MatchRules" and registers the flying points text
// "ScoreHitPoint".
bool RegisterMatch(platform::Engine& engine, ContentError& error);

// The match's scoreboard and the driver that plays the match, in the game scene being built.
// Only for a scene loaded by a match: without one the island plays as it always has.
void BuildScoreboardInGame(platform::Engine& engine);

}  // namespace content
