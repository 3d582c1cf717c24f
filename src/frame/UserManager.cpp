#include "frame/UserManager.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"

namespace {

constexpr const char* kMatchCountKey = "match_count";
constexpr const char* kModelVersionKey = "model_version";
constexpr const char* kUserKey = "user";
constexpr const char* kLeagueKey = "league";
constexpr const char* kExperienceKey = "experience";

template <class Record>
void ReadInto(const platform::KeyValueStore& store, const char* key, platform::Variable<Record>& variable) {
    Record record = variable.value();
    if (platform::FromJsonText(store.GetString(key), record)) variable.SetSilently(record);
}

}  // namespace

void UserManager::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    matchCountVariable->SetValue(engine().store().GetInt(kMatchCountKey, 0));
    GetUserData();
    nameSubmitted_ = nameSubmitEvent->Subscribe([this] { OnSubmitName(); });
}

void UserManager::GetUserData() {
    const platform::KeyValueStore& store = engine().store();
    if (!store.HasKey(kModelVersionKey) || store.GetInt(kModelVersionKey, 0) != ModelVersion) {
        CreateUserData();
        return;
    }
    ReadInto(store, kUserKey, *userModel);
    ReadInto(store, kExperienceKey, *experienceModel);
    ReadInto(store, kLeagueKey, *leagueModel);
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
    store.SetInt(kModelVersionKey, ModelVersion);
    store.SetString(kUserKey, platform::ToJsonText(userModel->value()));
    store.SetString(kLeagueKey, platform::ToJsonText(leagueModel->value()));
    store.SetString(kExperienceKey, platform::ToJsonText(experienceModel->value()));
    store.Flush();
}

void UserManager::OnSubmitName() {
    SaveUser();
}

void UserManager::IncrementExp(int exp) {
    ExperienceModel model = experienceModel->value();
    model.exp += exp;
    while (model.exp >= model.level * 100) {
        model.exp -= model.level * 100;
        ++model.level;
    }
    experienceModel->SetValue(model);
    SaveUser();
}

void UserManager::IncrementCup(int cups) {
    LeagueModel model = leagueModel->value();
    model.cups += cups;
    leagueModel->SetValue(model);
    matchCountVariable->Add(1);
    SaveUser();
}
