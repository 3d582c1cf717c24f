#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "stack/QueueDirection.h"

namespace content {

inline constexpr std::string_view kIslandFile = "island.json";
inline constexpr std::string_view kSettingsFile = "settings.json";

// How a pile of items is laid out and how fast items fly into it.
struct PileLayout {
    glm::vec3 position{0.0f};
    int itemLimit = 10;
    float moveDuration = 0.4f;
    float arcHeight = 1.0f;  // extra height in the middle of a flight
    QueueDirection direction = QueueDirection::Y;
    glm::vec3 space{0.5f, 0.2f, 0.5f};
    glm::vec2 groundSize{2.0f, 2.0f};
};

// The designer's island: its ground, the slots and crew spawn points (numbered in file order),
// where the player starts and where the loose gold lies, and where the army waits: one stand
// position per army place (their number is the army's capacity) and the point where soldiers
// appear at start and come back to after a battle.
struct IslandLayout {
    glm::vec2 groundSize{64.0f, 64.0f};
    glm::vec3 playerStart{0.0f};
    PileLayout groundPile;
    std::vector<glm::vec3> slots;
    std::vector<glm::vec3> crewSpawnPoints;
    glm::vec3 armySpawnPosition{0.0f};
    std::vector<glm::vec3> standPositions;
};

inline constexpr int kMinimumSlots = 16;
inline constexpr int kMinimumCrewSpawnPoints = 8;
inline constexpr int kMinimumStandPositions = 1;

// Reads and checks the island file's content; false with the field and the reason in `error`.
bool ReadIslandLayout(const platform::Json& json, std::string_view file, IslandLayout& layout,
                      ContentError& error);

}  // namespace content
