#pragma once

#include <string>

// One side of the scoreboard as it stands.
struct ScoreBoardUserData {
    std::string ID;
    std::string Name;
    int Score = 0;
    bool IsMine = false;  // the user's own side
};
