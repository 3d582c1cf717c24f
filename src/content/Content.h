#pragma once

#include <string>
#include <vector>

#include "content/AssetFiles.h"
#include "core/GameSettings.h"

namespace platform {
class Engine;
}

namespace content {

// Reads the designer files and registers every template, shared asset and scene of the game
// with the engine. False, with the file, field and reason, on bad content: the game then must
// not start.
bool Register(platform::Engine& engine, ContentError& error);

// Reads and checks the match settings file's content; false with the field and the reason in
// `error`, `settings` untouched.
bool ReadGameSettings(const platform::Json& json, std::string_view file, GameSettings& settings,
                      ContentError& error);

// The scene a run starts in when none is asked for.
inline constexpr const char* kFirstScene = "Game";

std::vector<std::string> SceneNames();

}  // namespace content
