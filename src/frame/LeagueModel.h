#pragma once

// The user's league score. Stored under "league".
struct LeagueModel {
    int cups = 0;

    bool operator==(const LeagueModel&) const = default;

    template <class V>
    void Fields(V& v) {
        v("cups", cups);
    }
};
