#pragma once

#include <string>
#include <vector>

// The two sides of a match: the user first, the opponent second.
struct MatchData {
    struct PlayerData {
        std::string UserID;
        std::string Name;
        bool IsBot = false;
    };

    int MatchID = 0;
    std::vector<PlayerData> players;
};
