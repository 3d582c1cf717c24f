#pragma once

#include <string_view>

namespace platform {
class Engine;
}
class UserManager;

namespace content {

// The profile's shared variables and the name channel, read by the screens of every scene.
inline constexpr std::string_view kUserModelVariable = "userModel";
inline constexpr std::string_view kExperienceModelVariable = "experienceModel";
inline constexpr std::string_view kLeagueModelVariable = "leagueModel";
inline constexpr std::string_view kMatchCountVariable = "matchCountVariable";
inline constexpr std::string_view kNameSubmitChannel = "nameSubmitEvent";

inline constexpr std::string_view kLoginScene = "Login";
inline constexpr std::string_view kLobbyScene = "Lobby";

// The one profile of the run: the existing one, or a new one made (and loaded from the store)
// on the first scene that needs it. It survives scene loads.
UserManager& EnsureUserManager(platform::Engine& engine);

}  // namespace content
