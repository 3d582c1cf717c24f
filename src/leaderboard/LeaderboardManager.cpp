/*
 * Builds, loads and re-ranks a table of players that lives as JSON text under one key of the
 * key-value store. Construction either reads that text, checking it before it replaces anything,
 * or generates a new table; a text that fails the check is copied to a spare key while one is
 * free. Loading, generating and setting the user's cups all end by sorting, numbering the ranks
 * and saving, so the stored text matches memory. selfUser points at the same object as the user's
 * entry in the table, so a change through either is seen through both.
 */
#include "leaderboard/LeaderboardManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/DataManager.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"

namespace Game::Script::Leaderboard {

namespace {

using DataManagement::DataManager;

// The text after the last line feed counts as a name even when it is empty: "a\nb" gives two
// names, and an empty text gives one empty name.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        names.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

std::string CopyKey(int number) {
    std::string key(LeaderboardManager::DamagedKey);
    if (number > 1) key += "." + std::to_string(number);
    return key;
}

}  // namespace

LeaderboardManager::LeaderboardManager(std::string userName, Context context)
    : userName_(std::move(userName)), context_(std::move(context)) {
    if (context_.store->HasKey(StoreKey)) {
        LoadLeaderboard();
    } else {
        GenerateLeaderboard(userName_);
    }
}

void LeaderboardManager::GenerateLeaderboard(const std::string& userName) {
    platform::Random& random = *context_.random;
    // A fresh random key per name, sorted by it: a shuffle.
    struct Keyed {
        platform::Guid key;
        std::string name;
    };
    std::vector<Keyed> pool;
    for (std::string& name : SplitLines(context_.namePool))
        pool.push_back({random.NewGuid(), std::move(name)});
    std::stable_sort(pool.begin(), pool.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    // A shorter pool is used whole, and the table then has fewer than 30 rows.
    if (pool.size() > static_cast<std::size_t>(GeneratedPlayers)) pool.resize(GeneratedPlayers);

    leaderboard.users.clear();
    // The user goes in first with 0 cups; the stable sort then keeps it above generated players
    // that also have 0.
    selfUser = std::make_shared<BoardUser>(BoardUser{std::string(SelfId), 0, userName, 0});
    leaderboard.users.push_back(selfUser);
    for (Keyed& entry : pool) {
        auto user = std::make_shared<BoardUser>();
        user->id = "fake" + std::to_string(random.Range(0, 10000));
        user->userName = std::move(entry.name);
        user->cup = random.Range(0, 100);
        leaderboard.users.push_back(std::move(user));
    }
    // One generated player starts as empty-handed as the user, who stays above it.
    if (leaderboard.users.size() > 2) leaderboard.users[2]->cup = 0;
    OrderUserData();
    Save();
}

void LeaderboardManager::LoadLeaderboard() {
    const std::optional<platform::StoredValue> stored = context_.store->Get(StoreKey);
    // Parsed into a local, so a text that fails the check never reaches the table in use.
    LeaderboardData read;
    std::string problem;
    if (!stored || stored->kind != platform::StoredKind::String) {
        problem = "it is stored as a number";
    } else if (!platform::FromJsonText(stored->stringValue, read, &problem)) {
        // An empty problem means success further down, so a failed parse without a message needs
        // one of its own.
        if (problem.empty()) problem = "it is not a leaderboard";
    } else {
        problem = Problem(read);
    }
    if (!problem.empty()) {
        // The copy has to come first: generating saves under StoreKey and overwrites the damaged
        // text.
        KeepDamaged(problem);
        GenerateLeaderboard(userName_);
        return;
    }

    leaderboard = std::move(read);
    platform::Random& random = *context_.random;
    for (const std::shared_ptr<BoardUser>& user : leaderboard.users) {
        if (user->id == SelfId) {
            // Problem() has made sure that exactly one entry gets here, so selfUser is set when
            // its name is written below.
            selfUser = user;
        } else {
            // Held at the ceiling, so the game's own table never reads back as damaged.
            user->cup = std::min(user->cup + random.Range(1, 10), MostCups);
        }
    }
    // The user's row shows the profile's name, also after the profile was made anew.
    selfUser->userName = userName_;
    OrderUserData();
    Save();
}

std::string LeaderboardManager::Problem(const LeaderboardData& data) {
    if (data.users.size() > MostEntries) {
        return std::to_string(data.users.size()) + " entries; the game keeps " +
               std::to_string(GeneratedPlayers + 1);
    }
    int selves = 0;
    for (std::size_t i = 0; i < data.users.size(); ++i) {
        const BoardUser* user = data.users[i].get();
        const std::string where = "users[" + std::to_string(i) + "]";
        if (user == nullptr) return where + " is null";
        if (user->id == SelfId) {
            // The user's cups are the profile's, whatever they are.
            ++selves;
        } else if (user->cup < -MostCups || user->cup > MostCups) {
            // With cups held to a billion, a load's gain of at most 10 stays well below the int
            // limit of 2147483647.
            return where + ".cup: " + std::to_string(user->cup) + " is beyond -1e9..1e9";
        }
    }
    if (selves == 0) return "no entry with id \"self\"";
    if (selves > 1) return std::to_string(selves) + " entries with id \"self\"";
    return {};
}

// Sorts pointers, so selfUser and the rows that share an entry stay valid. Cups 50, 70, 50 become
// 70, 50, 50 with ranks 1, 2, 3: equal cups still get different ranks.
void LeaderboardManager::OrderUserData() {
    std::stable_sort(leaderboard.users.begin(), leaderboard.users.end(),
                     [](const auto& a, const auto& b) { return a->cup > b->cup; });
    for (std::size_t i = 0; i < leaderboard.users.size(); ++i)
        leaderboard.users[i]->rank = static_cast<int>(i) + 1;
}

void LeaderboardManager::Save() {
    context_.store->SetString(StoreKey, platform::ToJsonText(leaderboard));
    context_.store->Flush();
}

// The new rank is written into the shared entry, so a caller that needs the old one has to read it
// before this call.
void LeaderboardManager::SetCurrentCup(int userModelCups) {
    selfUser->cup = userModelCups;
    OrderUserData();
    Save();
}

void LeaderboardManager::KeepDamaged(const std::string& reason) {
    platform::KeyValueStore& store = *context_.store;
    const std::string excerpt = DataManager::Printable(reason, DataManager::kExcerptLength);
    int free = 1;
    // Stops at the lowest unused number: with copies 1 and 2 stored, that is 3. With all ten taken
    // it ends at 11, and nothing more is copied.
    while (free <= MostDamagedCopies && store.HasKey(CopyKey(free)))
        ++free;
    if (free > MostDamagedCopies) {
        Report("the saved leaderboard could not be read (" + excerpt + "); " +
               std::to_string(MostDamagedCopies) + " damaged copies are kept already, so it was dropped" +
               " and a new leaderboard made");
        return;
    }
    const std::string key = CopyKey(free);
    const std::optional<platform::StoredValue> stored = store.Get(StoreKey);
    // A number is copied as a number, so the copy keeps the kind that made it unreadable.
    if (stored && stored->kind == platform::StoredKind::Int) {
        store.SetInt(key, stored->intValue);
    } else {
        store.SetString(key, stored ? stored->stringValue : std::string());
    }
    store.Flush();
    Report("the saved leaderboard could not be read (" + excerpt + "); kept it as " + key +
           " and made a new leaderboard");
}

void LeaderboardManager::Report(std::string line) {
    line = DataManager::Printable(line, DataManager::kLineLength);
    // Persistence is the one thing the game logic reports: what was wrong with a save and what
    // became of it.
    std::fprintf(stderr, "isleforge: %s\n", line.c_str());
    if (context_.debugConsole != nullptr) context_.debugConsole->push_back(std::move(line));
}

}  // namespace Game::Script::Leaderboard
