#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "battle/ChapterInfo.h"
#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform
class BattleMapController;

namespace content {

inline constexpr std::string_view kChaptersFile = "chapters.json";
// Where RegisterChapters keeps the checked ChapterBook in the engine's assets.
inline constexpr std::string_view kChapterBookAsset = "ChapterBook";
inline constexpr std::string_view kVictoryChannel = "victoryEvent";
inline constexpr std::string_view kEnemyIslandSpawnPoint = "EnemyIslandSpawnPoint";
// The island templates of generated chapters: this prefix, the chapter number, "/", the island's
// place from 1 ("EnemyIslands/Chapter5/3").
inline constexpr std::string_view kGeneratedIslandPrefix = "EnemyIslands/Chapter";

// Every enemy island is a square of sand this wide. The player and the army land on its south
// side, facing north; enemies stand on the rest of it.
inline constexpr float kEnemyIslandSize = 40.0f;
inline constexpr glm::vec3 kEnemyIslandPlayerStand{0.0f, 0.0f, -10.0f};
inline constexpr glm::vec3 kEnemyIslandArmyStand{0.0f, 0.0f, -6.5f};
// Beside the landing, in sight of the player (the view follows it) and clear of its zone.
inline constexpr glm::vec3 kEnemyIslandTreasure{6.0f, 0.0f, -8.0f};
// No enemy stands farther than this from the player's landing: one out of sight of everybody
// would never join the fight, and the battle would never end.
inline constexpr float kFarthestEnemy = 15.0f;
// Enemy groups stand in rows of this many across, this far apart, later rows farther north.
inline constexpr int kEnemyRowLength = 5;
inline constexpr float kEnemySpacing = 1.5f;
inline constexpr int kMostEnemiesOnAnIsland = 60;
inline constexpr int kMostTreasure = 5000;
// A thousand hours of play and more; a save past it is damaged (the map lays out every chapter
// up to the saved one). Completing this chapter plays it again.
inline constexpr int kMostChapters = 1000;

struct EnemyGroup {
    std::string kind;  // "Warrior" or "Archer": the template "EnemySoldiers/" + kind
    int count = 1;
    glm::vec2 position{0.0f};  // x and z of the group's first row on the island
};

// What an island template is made of besides its place in a chapter.
struct IslandMakeup {
    std::vector<EnemyGroup> enemies;
    float healthScale = 1.0f;  // the enemies' health and damage against their units.json values
    float damageScale = 1.0f;
};

struct DesignedIsland {
    IslandInfo info;
    IslandMakeup makeup;
};

struct ChapterBook {
    std::vector<std::vector<DesignedIsland>> chapters;  // the designed chapters, in order
    // Each chapter after the last designed one repeats its islands with the enemies' health and
    // damage and the treasure multiplied by this once more.
    float scalePerExtraChapter = 1.25f;
    glm::vec3 islandSpawnPoint{0.0f, 0.0f, 90.0f};
};

// Checks the file's content; false with every problem in `error`, leaving `book` untouched.
bool ReadChapters(const platform::Json& json, std::string_view file, ChapterBook& book, ContentError& error);

// Reads assets/chapters.json, registers the island template of every designed island at its path,
// and checks that every path loads an island. False with file, field and reason otherwise (also
// for a path that names a template registered already).
bool RegisterChapters(platform::Engine& engine, ContentError& error);
bool RegisterChapters(platform::Engine& engine, const platform::Json& content, std::string_view file,
                      ContentError& error);

// An enemy island template at `path`, as the designed and generated islands are made; it checks
// nothing, so the makeup must be one the chapters file would pass.
void RegisterIslandTemplate(platform::Engine& engine, const std::string& path, const IslandMakeup& makeup);

// Chapter `number` (from 1): a designed one, or the last designed one scaled up for every chapter
// after it, with its island templates registered on first use.
ChapterInfo ChapterOf(platform::Engine& engine, const ChapterBook& book, int number);
// Appends chapters to the map's list until it holds chapter `number`.
void FillChapters(platform::Engine& engine, BattleMapController& map, int number);

// Loads every island's template in list order; false at the first one that cannot be loaded,
// with the chapter and island named in `error`. Changes nothing.
bool ValidatePaths(platform::Engine& engine, const std::vector<ChapterInfo>& chapters, std::string_view file,
                   ContentError& error);

// The enemy island must lie in the sea, clear of the home island's ground (`homeGround`, x and z,
// centred on the origin): soldiers and the player would otherwise land among the stations.
bool CheckEnemyIslandOffShore(platform::Engine& engine, const glm::vec2& homeGround, ContentError& error);

// Adds the enemy island spawn point and the chapters of the battle map to the game scene being
// built, and wires the battle manager to them.
void BuildBattleInGame(platform::Engine& engine);

}  // namespace content
