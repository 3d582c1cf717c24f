#pragma once

#include <memory>
#include <vector>

#include "leaderboard/BoardUser.h"

namespace Game::Script::Leaderboard {

// The whole table in rank order, stored as one text under "leaderboard". Entries are shared so
// that a row keeps showing its player while the list is sorted under it.
struct LeaderboardData {
    std::vector<std::shared_ptr<BoardUser>> users;

    template <class V>
    void Fields(V& v) {
        v("users", users);
    }
};

}  // namespace Game::Script::Leaderboard
