#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/LeaderboardData.h"

namespace platform {
class KeyValueStore;
class Random;
}  // namespace platform

namespace Game::Script::Leaderboard {

// The leaderboard's data: 29 generated players and the user, made once from the name pool and
// kept in the key-value store. Every construction loads it, and every load lets each generated
// player win a few cups, so the table moves between two looks at it.
//
// A stored text that the game could not have written (not a leaderboard, no user's entry, more
// than one, absurd counts) is kept under DamagedKey, reported in one line on stderr and in the
// debug console, and replaced by a new table; the game goes on.
class LeaderboardManager {
public:
    static constexpr std::string_view StoreKey = "leaderboard";
    static constexpr std::string_view DamagedKey = "leaderboard.bad";
    static constexpr std::string_view SelfId = "self";
    static constexpr int GeneratedPlayers = 29;
    // Beyond these a stored table is damage: the game writes 30 entries, and a generated player
    // would need some hundred million loads to reach a billion cups (where its gains stop, long
    // before they would overflow).
    static constexpr std::size_t MostEntries = 1000;
    static constexpr int MostCups = 1'000'000'000;
    // Damaged texts kept at most: DamagedKey, then DamagedKey + ".2" up to ".10".
    static constexpr int MostDamagedCopies = 10;

    // What the manager works with besides the user's name.
    struct Context {
        platform::KeyValueStore* store = nullptr;
        platform::Random* random = nullptr;
        // The name pool, one name per line feed.
        std::string namePool;
        // Where the in-game debug console reads its messages; null when there is none.
        std::vector<std::string>* debugConsole = nullptr;
    };

    // Loads the stored table, or generates one when there is none.
    LeaderboardManager(std::string userName, Context context);

    void LoadLeaderboard();
    void GenerateLeaderboard(const std::string& userName);
    // By cups, most first, equal cups keeping their order; then ranks from 1.
    void OrderUserData();
    void Save();
    void SetCurrentCup(int userModelCups);

    // Why a read table is not one the game writes; empty when it is.
    static std::string Problem(const LeaderboardData& data);

    LeaderboardData leaderboard;
    std::shared_ptr<BoardUser> selfUser;

private:
    void KeepDamaged(const std::string& reason);
    void Report(std::string line);

    std::string userName_;
    Context context_;
};

}  // namespace Game::Script::Leaderboard
