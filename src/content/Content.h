#pragma once

#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace content {

// Registers every template and scene of the game with the engine.
void Register(platform::Engine& engine);

// The scene a run starts in when none is asked for.
inline constexpr const char* kFirstScene = "Empty";

std::vector<std::string> SceneNames();

}  // namespace content
