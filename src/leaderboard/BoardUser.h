#pragma once

#include <string>

namespace Game::Script::Leaderboard {

// One place on the leaderboard: the user ("self") or a generated player ("fake" and a number).
struct BoardUser {
    std::string id;
    int rank = 0;  // 1-based, as of the last ordering
    std::string userName;
    int cup = 0;

    bool operator==(const BoardUser&) const = default;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("rank", rank);
        v("userName", userName);
        v("cup", cup);
    }
};

}  // namespace Game::Script::Leaderboard
