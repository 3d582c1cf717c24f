#pragma once

#include <string>
#include <vector>

// One enemy island of a chapter, as the designers describe it.
struct IslandInfo {
    int enemyCount = 0;  // the danger shown on the map; the island template holds the real enemies
    int goldCount = 0;   // "Gold" items in the island's treasure
    std::string path;    // the island's template
};

// The islands of one chapter, in the order of the map's places.
struct ChapterInfo {
    std::vector<IslandInfo> islands;
};
