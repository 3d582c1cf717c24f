// The stored leaderboard, read the way the lobby's panel reads it: a damaged text is kept aside
// and replaced, and whatever the manager ends up with is a table the game writes itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/LeaderboardManager.h"
#include "platform/Json.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Random.h"

namespace {

using Game::Script::Leaderboard::LeaderboardData;
using Game::Script::Leaderboard::LeaderboardManager;

[[noreturn]] void Fail(const std::string& why, const std::string& text) {
    std::fprintf(stderr, "fuzz: %s\n%s\n", why.c_str(), text.c_str());
    std::abort();
}

std::string Pool() {
    std::string pool = "Name0";
    for (int i = 1; i < 40; ++i)
        pool += "\nName" + std::to_string(i);
    return pool;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string pool = Pool();
    platform::MemoryKeyValueStore store;
    platform::Random random(1);
    std::vector<std::string> console;
    const LeaderboardManager::Context context{&store, &random, pool, &console};
    const std::string input(reinterpret_cast<const char*>(data), size);
    store.SetString(LeaderboardManager::StoreKey, input);

    const LeaderboardManager manager("Fuzz", context);
    const std::string saved = store.GetString(LeaderboardManager::StoreKey);
    if (!console.empty() && store.GetString(LeaderboardManager::DamagedKey) != input)
        Fail("a damaged text was reported but not kept as it was", input);
    if (!manager.selfUser || manager.selfUser->userName != "Fuzz")
        Fail("no user's entry with its name", saved);
    for (std::size_t i = 0; i < manager.leaderboard.users.size(); ++i) {
        if (manager.leaderboard.users[i]->rank != static_cast<int>(i) + 1) Fail("ranks out of order", saved);
        if (i > 0 && manager.leaderboard.users[i - 1]->cup < manager.leaderboard.users[i]->cup)
            Fail("cups out of order", saved);
    }

    // The game's own save reads back without a complaint and keeps every entry.
    console.clear();
    const LeaderboardManager again("Fuzz", context);
    if (!console.empty()) Fail("the game's own leaderboard reads back as damaged: " + console.front(), saved);
    if (again.leaderboard.users.size() != manager.leaderboard.users.size())
        Fail("entries lost on reading", saved);
    return 0;
}
