#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/KeyValueStore.h"
#include "platform/Variable.h"

// The user's profile, kept apart from the island: loaded from the key-value store when the
// application starts, alive for the whole run, written back at every change.
//
// A stored profile of this model version that cannot be read (an entry missing, not JSON, not
// the record, or a level below 1) never stops the game and never loses what it held: each
// damaged entry's stored value is kept under its key with ".bad" (".bad.2" and on when that is
// taken), only the damaged parts start anew (a damaged "user" gets a new name and id), and one
// line says so on stderr and in the debug console, as the island's save does.
class UserManager : public platform::Component {
public:
    static constexpr int ModelVersion = 4;
    static constexpr std::string_view kMatchCountKey = "match_count";
    static constexpr std::string_view kModelVersionKey = "model_version";
    static constexpr std::string_view kUserKey = "user";
    static constexpr std::string_view kLeagueKey = "league";
    static constexpr std::string_view kExperienceKey = "experience";
    static constexpr std::string_view kDamagedSuffix = ".bad";
    // The most damaged copies of one entry kept; past that the last one is overwritten.
    static constexpr int kMostDamagedCopies = 10;
    // Far beyond any level a player reaches; a larger one is damage (level x 100 must not overflow).
    static constexpr int kHighestLevel = 1'000'000;

    // The shared variables the screens read; set by the scene wiring before Awake.
    platform::Variable<int>* matchCountVariable = nullptr;
    platform::Variable<ExperienceModel>* experienceModel = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;
    platform::Channel<>* nameSubmitEvent = nullptr;
    // Where the in-game debug console reads its messages; null when there is none.
    std::vector<std::string>* debugConsole = nullptr;

    // The screens of the first scene read the profile when they are created: it is loaded first.
    int ExecutionOrder() const override { return -2000; }
    void Awake() override;

    void GetUserData();
    void SaveUser();
    void CreateUserData();
    void IncrementExp(int exp);
    void IncrementCup(int cups);
    void OnSubmitName();

    // The key a damaged copy of `key` goes to: the first free one of key.bad, key.bad.2, ...
    static std::string DamagedCopyKey(const platform::KeyValueStore& store, std::string_view key);

private:
    struct Damage {
        std::string key;
        std::string reason;
    };
    void KeepDamaged(const std::vector<Damage>& damaged);
    void Report(const std::string& line);

    platform::Subscription nameSubmitted_;
};
