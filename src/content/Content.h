#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/AssetFiles.h"
#include "core/GameSettings.h"

struct GameSettings;

namespace platform {
class Engine;
}

namespace content {

// Bounds of the match settings, far beyond any sensible value; a match lasts an hour at most.
inline constexpr float kFastestPlayerSpeed = 100.0f;
inline constexpr float kLargestRotateLerpFactor = 1000.0f;
inline constexpr int kLongestMatchTime = 3600;

// Reads and checks the settings file's content; false, changing nothing, with every problem in
// `error`.
bool ReadGameSettings(const platform::Json& json, std::string_view file, GameSettings& settings,
                      ContentError& error);

// Reads the designer files and registers every template, shared asset and scene of the game
// with the engine. False, with the file, field and reason, on bad content: the game then must
// not start.
bool Register(platform::Engine& engine, ContentError& error);

// Reads and checks the match settings file's content; false with the field and the reason in
// `error`, `settings` untouched.
bool ReadGameSettings(const platform::Json& json, std::string_view file, GameSettings& settings,
                      ContentError& error);

// The scene a run starts in when none is asked for: the first screen, which goes on to the
// lobby by itself once a match has been played.
inline constexpr const char* kFirstScene = "Login";

std::vector<std::string> SceneNames();
// False for the scenes that neither read nor write the save (the engine alone, the arena): they
// run on a store in memory and leave the save folder and its lock to a game that needs them.
bool SceneUsesSave(std::string_view scene);

}  // namespace content
