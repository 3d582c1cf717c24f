/*
 * Loads the profile from the key-value store into shared variables and writes it back after
 * changes. Awake settles the match count and then calls GetUserData, which ends in SaveUser
 * whether the entries were read, partly replaced or started anew. Because SaveUser overwrites the
 * stored entries from the variables, the variables must be settled and damaged values copied aside
 * by KeepDamaged before it runs. Later gains of experience or cups take the same way: change the
 * variable, then save.
 */
#include "frame/UserManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "core/DataManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace {

// The names a record's visitor lists, to tell a stored object that lacks one.
struct MemberNames {
    std::vector<std::string_view> names;
    template <class F>
    void operator()(std::string_view name, F&) {
        names.push_back(name);
    }
};

// Why the entry cannot be read into `record`, or none when it was read.
template <class Record>
std::optional<std::string> ReadEntry(const platform::KeyValueStore& store, std::string_view key,
                                     Record& record) {
    const std::optional<platform::StoredValue> stored = store.Get(key);
    if (!stored) return "missing";
    if (stored->kind != platform::StoredKind::String) return "stored as a number";
    platform::Json json;
    std::string error;
    if (!platform::ParseJson(stored->stringValue, json, &error)) return "not valid JSON: " + error;
    if (!json.is_object()) return "not a JSON object";
    // Parsing goes into a fresh record that is moved over the caller's at the very end, so a
    // failure leaves `record` as it was.
    Record read;
    MemberNames members;
    read.Fields(members);
    for (const std::string_view name : members.names) {
        if (!json.contains(name)) return "no member \"" + std::string(name) + "\"";
    }
    if (!platform::FromJson(json, read, &error)) return error;
    record = std::move(read);
    return std::nullopt;
}

// A stored figure can be anything up to the largest int: adding to it stops there instead of
// wrapping round (and a negative amount stops at the smallest).
int SaturatedAdd(int value, int amount) {
    // The sum is formed in the wider type first: 2147483647 plus 1 gives 2147483648 there, and
    // 2147483647 is returned.
    const long long sum = static_cast<long long>(value) + amount;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

std::string_view PartOf(std::string_view key) {
    if (key == UserManager::kUserKey) return "name and id";
    if (key == UserManager::kExperienceKey) return "level";
    if (key == UserManager::kLeagueKey) return "cups";
    // Whatever is not matched above is called the match count, so a new key needs its own line
    // here.
    return "match count";
}

}  // namespace

void UserManager::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    const platform::KeyValueStore& store = engine().store();
    // The raw value shows what kind was stored: a missing count simply becomes 0, while a text or
    // a negative number is copied aside first and then becomes 0.
    const std::optional<platform::StoredValue> count = store.Get(kMatchCountKey);
    int matches = store.GetInt(kMatchCountKey, 0);
    if (count && (count->kind != platform::StoredKind::Int || matches < 0)) {
        KeepDamaged({{std::string(kMatchCountKey),
                      count->kind != platform::StoredKind::Int ? "stored as a text" : "below 0"}});
        matches = 0;
    }
    // Must be set before GetUserData, whose SaveUser writes this variable over the stored count.
    matchCountVariable->SetValue(matches);
    GetUserData();
    nameSubmitted_ = nameSubmitEvent->Subscribe([this] { OnSubmitName(); });
}

void UserManager::GetUserData() {
    const platform::KeyValueStore& store = engine().store();
    if (!store.HasKey(kModelVersionKey) || store.GetInt(kModelVersionKey, 0) != ModelVersion) {
        // A profile this game cannot read starts anew, but what it held is kept aside and said,
        // like any damaged entry: nothing a player had is dropped without a word.
        const std::optional<platform::StoredValue> version = store.Get(kModelVersionKey);
        const std::string why = !version ? "no model_version"
                                : version->kind != platform::StoredKind::Int
                                    ? "model_version stored as a text"
                                    : "model_version " + std::to_string(version->intValue);
        // On a first run none of the three keys exists, so the list stays empty and nothing is
        // reported.
        std::vector<Damage> older;
        for (const std::string_view key : {kUserKey, kLeagueKey, kExperienceKey}) {
            if (store.HasKey(key)) older.push_back({std::string(key), "saved with " + why});
        }
        if (!older.empty()) KeepDamaged(older);
        // Level and cups have not been read on this path, so SaveUser stores what their variables
        // already hold; the match count from Awake carries over.
        CreateUserData();
        return;
    }
    std::vector<Damage> damaged;
    UserModel user = userModel->value();
    const std::optional<std::string> userDamage = ReadEntry(store, kUserKey, user);
    if (userDamage) damaged.push_back({std::string(kUserKey), *userDamage});
    ExperienceModel experience = experienceModel->value();
    if (auto reason = ReadEntry(store, kExperienceKey, experience)) {
        damaged.push_back({std::string(kExperienceKey), *reason});
        experience = ExperienceModel{};
    } else if (experience.level < 1 || experience.level > kHighestLevel || experience.exp < 0) {
        // A level of 1 to 1000000 passes, both ends included; one bad figure restarts level and
        // experience together.
        damaged.push_back({std::string(kExperienceKey), experience.level < 1 ? "a level below 1"
                                                        : experience.level > kHighestLevel
                                                            ? "a level beyond reach"
                                                            : "negative experience"});
        experience = ExperienceModel{};
    }
    LeagueModel league = leagueModel->value();
    if (auto reason = ReadEntry(store, kLeagueKey, league)) {
        damaged.push_back({std::string(kLeagueKey), *reason});
        league = LeagueModel{};
    }
    // Set before the branch on userDamage, because CreateUserData saves too and would otherwise
    // store the old values over a level and cups that were read well.
    experienceModel->SetSilently(experience);
    leagueModel->SetSilently(league);
    // The copies are made from the store itself, so this has to come before both saves below,
    // which overwrite the damaged entries.
    if (!damaged.empty()) KeepDamaged(damaged);
    if (userDamage) {
        CreateUserData();
        return;
    }
    userModel->SetSilently(user);
    SaveUser();
}

void UserManager::CreateUserData() {
    UserModel user = userModel->value();
    // Range's upper end is exclusive: 1015 to 1499 both included.
    user.name = "Player" + std::to_string(engine().random().Range(1015, 1500));
    user.id = engine().device().UniqueId();
    userModel->SetValue(user);
    SaveUser();
}

void UserManager::SaveUser() {
    platform::KeyValueStore& store = engine().store();
    store.SetInt(kMatchCountKey, matchCountVariable->value());
    // GetUserData compares this on the next start; without it the profile would count as
    // unreadable.
    store.SetInt(kModelVersionKey, ModelVersion);
    store.SetString(kUserKey, platform::ToJsonText(userModel->value()));
    store.SetString(kLeagueKey, platform::ToJsonText(leagueModel->value()));
    store.SetString(kExperienceKey, platform::ToJsonText(experienceModel->value()));
    store.Flush();
}

void UserManager::OnSubmitName() {
    SaveUser();
}

// A level costs its number times 100, and one gain can cross several: 350 points at level 1 with
// none saved up leave 250 at level 2, then 50 at level 3, where 300 are needed.
void UserManager::IncrementExp(int exp) {
    ExperienceModel model = experienceModel->value();
    model.exp = SaturatedAdd(model.exp, exp);
    // The level stops at the highest one a saved profile may hold, its bar short of full.
    while (model.exp >= model.level * 100 && model.level < kHighestLevel) {
        model.exp -= model.level * 100;
        ++model.level;
    }
    // At level 1000000 the next step would cost 100000000, so experience is held at 99999999.
    if (model.level >= kHighestLevel) model.exp = std::min(model.exp, kHighestLevel * 100 - 1);
    experienceModel->SetValue(model);
    SaveUser();
}

// Each call also adds one to the match count, even when cups is 0 or negative.
void UserManager::IncrementCup(int cups) {
    LeagueModel model = leagueModel->value();
    model.cups = SaturatedAdd(model.cups, cups);
    leagueModel->SetValue(model);
    matchCountVariable->SetValue(SaturatedAdd(matchCountVariable->value(), 1));
    SaveUser();
}

std::string UserManager::DamagedCopyKey(const platform::KeyValueStore& store, std::string_view key) {
    const std::string first = std::string(key) + std::string(kDamagedSuffix);
    if (!store.HasKey(first)) return first;
    for (int n = 2;; ++n) {
        std::string next = first + "." + std::to_string(n);
        // For "user" the copies run user.bad, user.bad.2 and so on up to user.bad.10; the tenth is
        // returned even when taken, which ends the loop.
        if (n == kMostDamagedCopies || !store.HasKey(next)) return next;
    }
}

void UserManager::KeepDamaged(const std::vector<Damage>& damaged) {
    platform::KeyValueStore& store = engine().store();
    std::string reasons;
    std::string kept;
    std::string parts;
    for (const Damage& damage : damaged) {
        if (!reasons.empty()) reasons += "; ";
        reasons += damage.key + ": " +
                   DataManagement::DataManager::Printable(damage.reason,
                                                          DataManagement::DataManager::kExcerptLength);
        if (!parts.empty()) parts += ", ";
        parts += PartOf(damage.key);
        const std::optional<platform::StoredValue> stored = store.Get(damage.key);
        // A missing entry has no value to copy, yet it is still named in the reasons and the
        // parts.
        if (!stored) continue;
        const std::string copy = DamagedCopyKey(store, damage.key);
        if (stored->kind == platform::StoredKind::Int) {
            store.SetInt(copy, stored->intValue);
        } else {
            store.SetString(copy, stored->stringValue);
        }
        kept += (kept.empty() ? "" : ", ") + copy;
    }
    // With just the league entry missing, the line ends "(league: missing); started the cups
    // anew".
    Report("the saved profile could not be read (" + reasons + "); " +
           (kept.empty() ? std::string() : "kept it as " + kept + " and ") + "started the " + parts +
           " anew");
    store.Flush();
}

void UserManager::Report(const std::string& line) {
    // Parts of the line come from a damaged save: its bytes never reach a terminal as they are.
    const std::string printable =
        DataManagement::DataManager::Printable(line, DataManagement::DataManager::kLineLength);
    // Besides the island's save, the one thing the game reports: the profile was partly lost, and how.
    std::fprintf(stderr, "isleforge: %s\n", printable.c_str());
    if (debugConsole != nullptr) debugConsole->push_back(printable);
}
