/*
 * Runs the leaderboard manager against an in-memory key-value store and checks the table it holds
 * and the text it saves. Constructing a manager already does the work: it loads the stored table,
 * or makes a new one when there is none or it is damaged, and saves the result. The manager
 * reaches the store, the random source and the console list by pointer through its context, so
 * managers made one after another in a test act like repeated starts of the game. Tests prepare
 * the store first, then check the live table and the saved one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "leaderboard/LeaderboardManager.h"
#include "platform/Json.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Random.h"

namespace {

using Game::Script::Leaderboard::BoardUser;
using Game::Script::Leaderboard::LeaderboardData;
using Game::Script::Leaderboard::LeaderboardManager;

// 29 names, as few as a pool may hold, with the odd ones a designer may write: an empty line and
// spaces around a name are names as they stand.
std::string SmallPool() {
    // The leading line break makes the first name the empty one and "  Spaced  " is the second;
    // the loop adds Name3 to Name29, so 2 + 27 = 29.
    std::string pool = "\n  Spaced  ";
    for (int i = 3; i <= 29; ++i)
        pool += "\nName" + std::to_string(i);
    return pool;
}

// GoogleTest builds a new fixture for each test, so a test begins with an empty store and a random
// source started from the same 7. The contexts point at these members, so a manager must not
// outlive the fixture.
class LeaderboardManagerTest : public ::testing::Test {
protected:
    platform::MemoryKeyValueStore store;
    platform::Random random{7};
    std::vector<std::string> console;

    LeaderboardManager::Context Context(std::string pool = SmallPool()) {
        return {&store, &random, std::move(pool), &console};
    }
    // Each call runs a load on whatever the store holds at that moment. The manager is built
    // straight in the caller's variable, with no copy or move.
    LeaderboardManager Make(const std::string& name = "Tester") {
        return LeaderboardManager(name, Context());
    }

    LeaderboardData Stored() const {
        LeaderboardData data;
        EXPECT_TRUE(platform::FromJsonText(store.GetString(LeaderboardManager::StoreKey), data));
        return data;
    }
    // A stored table of the user and generated players with these cups, in this order.
    void Store(const std::vector<std::pair<std::string, int>>& entries) {
        LeaderboardData data;
        int rank = 0;
        // Ranks count up from 1 in list order, whatever the cups are. The user's stored name
        // becomes "selfName", which differs from the names passed to Make(), so a test can tell
        // which one wins.
        for (const auto& [id, cup] : entries)
            data.users.push_back(std::make_shared<BoardUser>(BoardUser{id, ++rank, id + "Name", cup}));
        store.SetString(LeaderboardManager::StoreKey, platform::ToJsonText(data));
    }
    static std::vector<std::string> Ids(const LeaderboardData& data) {
        std::vector<std::string> ids;
        for (const auto& user : data.users)
            ids.push_back(user->id);
        return ids;
    }
};

TEST_F(LeaderboardManagerTest, AFirstRunMakesThirtyEntriesWithTheUserAboveEveryOtherEmptyHand) {
    LeaderboardManager manager = Make();
    const auto& users = manager.leaderboard.users;
    ASSERT_EQ(users.size(), 30u);
    ASSERT_TRUE(manager.selfUser);
    EXPECT_EQ(manager.selfUser->id, "self");
    EXPECT_EQ(manager.selfUser->userName, "Tester");
    EXPECT_EQ(manager.selfUser->cup, 0);

    std::multiset<std::string> names;
    int empty = 0;
    for (std::size_t i = 0; i < users.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(users[i]->rank, static_cast<int>(i) + 1);
        if (i > 0) EXPECT_GE(users[i - 1]->cup, users[i]->cup);
        if (users[i] == manager.selfUser) continue;
        names.insert(users[i]->userName);
        const std::string& id = users[i]->id;
        // Stops the test before begin() + 4 below could run past the end of a shorter id; one to
        // four digits may follow "fake".
        ASSERT_TRUE(id.starts_with("fake") && id.size() > 4 && id.size() <= 8) << id;
        EXPECT_TRUE(std::all_of(id.begin() + 4, id.end(), ::isdigit)) << id;
        EXPECT_GE(users[i]->cup, 0);
        EXPECT_LT(users[i]->cup, 100);
        if (users[i]->cup == 0) ++empty;
    }
    // Every pool name once, as written.
    std::multiset<std::string> pool{"", "  Spaced  "};
    for (int i = 3; i <= 29; ++i)
        pool.insert("Name" + std::to_string(i));
    EXPECT_EQ(names, pool);
    // One generated player was set to nothing; the user, first in the list, stays above it.
    EXPECT_GE(empty, 1);
    // The zeros sit at the bottom with the user on top of them: with one empty-handed player the
    // user is 29th and that player 30th, with three the user is 27th.
    EXPECT_EQ(manager.selfUser->rank, 30 - empty);

    // Stored at once, compact, in rank order with the members in their order.
    const std::string text = store.GetString(LeaderboardManager::StoreKey);
    EXPECT_EQ(text, platform::ToJsonText(manager.leaderboard));
    EXPECT_TRUE(text.starts_with("{\"users\":[{\"id\":\"fake")) << text;
    EXPECT_NE(text.find("{\"id\":\"self\",\"rank\":" + std::to_string(manager.selfUser->rank) +
                        ",\"userName\":\"Tester\",\"cup\":0}"),
              std::string::npos)
        << text;
}

TEST_F(LeaderboardManagerTest, GenerationKeepsTwentyNineOfALargerPoolAndShufflesThem) {
    std::string pool = "P0";
    for (int i = 1; i < 64; ++i)
        pool += "\nP" + std::to_string(i);
    std::set<std::vector<std::string>> orders;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        // Without an emptied store the second manager would load the first one's table instead of
        // drawing names.
        store.DeleteAll();
        random.Reseed(seed);
        LeaderboardManager manager("Tester", Context(pool));
        EXPECT_EQ(manager.leaderboard.users.size(), 30u);
        std::vector<std::string> names;
        for (const auto& user : manager.leaderboard.users)
            if (user != manager.selfUser) names.push_back(user->userName);
        // Sorted, so that the place on the board does not count and two draws of the same names
        // are equal. Taking the first 29 each time would leave one entry in the set.
        std::sort(names.begin(), names.end());
        orders.insert(names);
    }
    EXPECT_EQ(orders.size(), 3u);  // a different draw of names each time, not the first 29
}

TEST_F(LeaderboardManagerTest, EveryLoadLetsEachGeneratedPlayerWinOneToNineCups) {
    std::map<std::string, int> first;
    {
        LeaderboardManager manager = Make();
        for (const auto& user : manager.leaderboard.users)
            first[user->userName] = user->cup;
    }
    std::map<std::string, int> previous = first;
    for (int load = 1; load <= 2; ++load) {
        LeaderboardManager manager = Make();
        ASSERT_EQ(manager.leaderboard.users.size(), 30u);
        EXPECT_EQ(manager.selfUser->cup, 0);
        for (const auto& user : manager.leaderboard.users) {
            if (user == manager.selfUser) continue;
            const int gain = user->cup - previous[user->userName];
            EXPECT_GE(gain, 1) << user->userName;
            EXPECT_LE(gain, 9) << user->userName;
            previous[user->userName] = user->cup;
        }
        // Ordered and stored again.
        for (std::size_t i = 1; i < manager.leaderboard.users.size(); ++i)
            EXPECT_GE(manager.leaderboard.users[i - 1]->cup, manager.leaderboard.users[i]->cup);
        EXPECT_EQ(store.GetString(LeaderboardManager::StoreKey), platform::ToJsonText(manager.leaderboard));
    }
    for (const auto& [name, cups] : previous) {
        // The user gains nothing by loading, so its difference is 0 and would fail the lower
        // bound.
        if (name == "Tester") continue;
        // Two loads of 1 to 9 cups each add between 2 * 1 = 2 and 2 * 9 = 18.
        EXPECT_GE(cups - first[name], 2);
        EXPECT_LE(cups - first[name], 18);
    }
}

TEST_F(LeaderboardManagerTest, EqualCupsKeepTheirOrder) {
    const struct {
        const char* name;
        // Stored far enough apart that the load's gains keep this order.
        std::vector<std::pair<std::string, int>> stored;
        // Written into the live entries by id once the load is over, since the load's random gains
        // would spoil an exact tie. An id left out keeps its loaded cups.
        std::map<std::string, int> cupsAfterLoad;
        int userCups;
        std::vector<std::string> order;
    } cases[] = {
        {"A, user, B with 50, 50, 40",
         {{"A", 100}, {"self", 50}, {"B", 0}},
         {{"A", 50}, {"B", 40}},
         50,
         {"A", "self", "B"}},
        {"the user listed first stays above a tie",
         {{"self", 100}, {"A", 50}, {"B", 0}},
         {{"A", 20}, {"B", 20}},
         20,
         {"self", "A", "B"}},
        {"a tie of others keeps its order",
         {{"B", 100}, {"A", 50}, {"self", 0}},
         {{"A", 30}, {"B", 30}},
         10,
         {"B", "A", "self"}},
        {"a climb past both", {{"A", 100}, {"B", 50}, {"self", 0}}, {}, 200, {"self", "A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.stored);
        LeaderboardManager manager = Make();
        for (const auto& user : manager.leaderboard.users)
            if (const auto it = c.cupsAfterLoad.find(user->id); it != c.cupsAfterLoad.end())
                user->cup = it->second;
        // The direct writes above move nobody; this call orders the list, numbers the ranks and
        // saves. In the first case A and the user tie at 50 and A stays above; in the second the
        // user is listed first and stays above two ties at 20.
        manager.SetCurrentCup(c.userCups);
        EXPECT_EQ(Ids(manager.leaderboard), c.order);
        for (std::size_t i = 0; i < manager.leaderboard.users.size(); ++i)
            EXPECT_EQ(manager.leaderboard.users[i]->rank, static_cast<int>(i) + 1);
        EXPECT_EQ(Ids(Stored()), c.order);
    }
}

TEST_F(LeaderboardManagerTest, TheUsersEntryShowsTheProfilesNameAndCupsAsTheyAre) {
    // The user's cups come from the profile, however many; a generated player stops growing at
    // the ceiling, so the table never turns into damage by being loaded.
    Store({{"self", 2'000'000'000}, {"A", LeaderboardManager::MostCups}});
    LeaderboardManager manager = Make("Renamed");
    EXPECT_TRUE(console.empty());
    EXPECT_EQ(Ids(Stored()), (std::vector<std::string>{"self", "A"}));
    // The table was stored with "selfName", so this name comes from the profile.
    EXPECT_EQ(Stored().users[0]->userName, "Renamed");
    EXPECT_EQ(Stored().users[1]->cup, LeaderboardManager::MostCups);
    Make();
    EXPECT_TRUE(console.empty());
}

TEST_F(LeaderboardManagerTest, ADamagedTableIsKeptAsItWasReportedAndReplaced) {
    std::string many = "{\"users\":[{\"id\":\"self\"}";
    for (int i = 0; i < 1000; ++i)
        many += ",{\"id\":\"fake1\"}";
    many += "]}";
    // Entries here leave members out, such as {"id":"self"} alone, which does not count as damage
    // by itself. In the overflow case a gain of 8 would take 2147483640 to 2147483648, one past
    // the largest 32-bit int.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"users\":[", "parse"},
        {"a member of the wrong type", "{\"users\":[{\"id\":\"self\",\"cup\":\"many\"}]}", "users[0].cup"},
        {"no list at all", "{}", "no entry with id \"self\""},
        {"no user", "{\"users\":[{\"id\":\"fake1\",\"rank\":1,\"userName\":\"A\",\"cup\":3}]}",
         "no entry with id \"self\""},
        {"two users", "{\"users\":[{\"id\":\"self\"},{\"id\":\"self\"}]}", "2 entries with id \"self\""},
        {"a null entry", "{\"users\":[{\"id\":\"self\"},null]}", "users[1] is null"},
        {"cups that would overflow", "{\"users\":[{\"id\":\"self\"},{\"id\":\"fake1\",\"cup\":2147483640}]}",
         "users[1].cup"},
        {"more entries than a table has", many, "1001 entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy kept by the case before; with the key taken, the next damaged text would
        // go under a numbered key and the check on DamagedKey would see the old one.
        store.DeleteAll();
        console.clear();
        store.SetString(LeaderboardManager::StoreKey, c.text);
        testing::internal::CaptureStderr();
        LeaderboardManager manager = Make();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(store.GetString(LeaderboardManager::DamagedKey), c.text);
        EXPECT_EQ(manager.leaderboard.users.size(), 30u);
        EXPECT_EQ(manager.selfUser->userName, "Tester");
        EXPECT_EQ(Stored().users.size(), 30u);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_NE(console[0].find(c.reason), std::string::npos) << console[0];
        EXPECT_NE(console[0].find("kept it as leaderboard.bad"), std::string::npos) << console[0];
        EXPECT_EQ(err, "isleforge: " + console[0] + "\n");
    }
}

TEST_F(LeaderboardManagerTest, EachLaterDamageIsKeptBesideTheEarlierOnesUpToTen) {
    store.SetInt(LeaderboardManager::StoreKey, 12);  // a number where a text belongs
    testing::internal::CaptureStderr();
    Make();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.GetInt(LeaderboardManager::DamagedKey), 12);
    // Each Make() leaves a sound table behind, so the loop damages it again every round. The first
    // copy is under DamagedKey and 2 to 10 are under numbered keys, ten in all, so round 11 finds
    // no room.
    for (int n = 2; n <= 11; ++n) {
        store.SetString(LeaderboardManager::StoreKey, "damage " + std::to_string(n));
        testing::internal::CaptureStderr();
        Make();
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(store.GetInt(LeaderboardManager::DamagedKey), 12);
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(store.GetString("leaderboard.bad." + std::to_string(n)), "damage " + std::to_string(n));
    EXPECT_FALSE(store.HasKey("leaderboard.bad.11"));
    EXPECT_NE(console.back().find("10 damaged copies are kept already"), std::string::npos) << console.back();
    EXPECT_EQ(Stored().users.size(), 30u);
}

}  // namespace
