#pragma once

#include <string_view>

namespace platform {
class Engine;
}

namespace content {

// The leaderboard's row looks and its medals for the first three places.
inline constexpr std::string_view kLeaderboardSelfRow = "Leaderboard/SelfItem";
inline constexpr std::string_view kLeaderboardOtherRow = "Leaderboard/OtherItem";
// The panel's objects by name, for whatever looks at them (tests, the automatic player).
inline constexpr std::string_view kLeaderboardScreen = "LeaderboardScreen";
inline constexpr std::string_view kLeaderboardList = "LeaderboardList";

// The row and medal templates; the panel itself is built into the lobby by
// BuildLeaderboardPanel (content/Frame.h).
void RegisterLeaderboard(platform::Engine& engine);

}  // namespace content
