#pragma once

#include "content/IslandLayout.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr const char* kGameScene = "Game";

// The counting variables, reset at the start of every game scene.
inline constexpr const char* kCountingVariables[] = {"storeCount", "unlockPointCount", "archerCount",
                                                     "warriorCount", "farmerCount"};

// Registers the "Game" scene: the island with its slots and crew spawn points, the bootstrap and
// its helpers, the loose gold on the ground. The snapshot store must be built already.
void RegisterGameScene(platform::Engine& engine, IslandLayout layout);

}  // namespace content
