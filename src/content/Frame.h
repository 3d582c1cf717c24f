#pragma once

#include <cstddef>
#include <string>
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

// The name pool of generated players (matchmaking's opponents, the leaderboard's players): the
// text of assets/usernames.txt, one name per line, held as the text resource "usernames".
inline constexpr std::string_view kNamePoolFile = "usernames.txt";
inline constexpr std::string_view kNamePool = "usernames";
inline constexpr int kFewestPoolNames = 29;  // the leaderboard's generated players
inline constexpr std::size_t kLongestPoolName = 24;

struct ContentError;
// Loads and checks the name pool: at least kFewestPoolNames lines, none longer than
// kLongestPoolName bytes, no control characters (a carriage return included).
bool RegisterFrame(platform::Engine& engine, ContentError& error);
bool ReadNamePool(std::string_view text, std::string_view file, std::string& pool, ContentError& error);

// The lobby's two panels over the lobby page, each built by its own screen's code into the
// lobby scene being built (hidden until shown): the results panel (MatchRewardPanel) and the
// leaderboard (LeaderboardPanel).
void BuildMatchRewardPanel(platform::Engine& engine);
void BuildLeaderboardPanel(platform::Engine& engine);

// Button objects by name, for whatever taps them (the automatic player, tests).
inline constexpr std::string_view kRewardAgainButton = "MatchRewardAgain";
inline constexpr std::string_view kRewardLeaderboardButton = "MatchRewardLeaderboard";
inline constexpr std::string_view kLeaderboardCloseButton = "LeaderboardClose";
inline constexpr std::string_view kLobbyLeaderboardButton = "LobbyLeaderboard";

// The one profile of the run: the existing one, or a new one made (and loaded from the store)
// on the first scene that needs it. It survives scene loads.
UserManager& EnsureUserManager(platform::Engine& engine);

}  // namespace content
