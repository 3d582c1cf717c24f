#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kPhysicsFile = "physics.json";

// The layer collision matrix of physics.json: the pairs of layers whose colliders never meet (no
// trigger notifications, no solid contacts). Every other pair meets. Layers are named; a name
// nobody defined is refused, so a typo cannot quietly keep two layers meeting.
bool ReadLayersApart(const platform::Json& json, std::string_view file,
                     std::vector<std::pair<int, int>>& apart, ContentError& error);

// Reads physics.json and sets the engine's physics world up with it. Call it once the templates
// have defined their layers.
bool LoadPhysicsSettings(platform::Engine& engine, ContentError& error);

}  // namespace content
