#include "content/Frame.h"

#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace content {

UserManager& EnsureUserManager(platform::Engine& engine) {
    if (auto* existing = engine.FindObjectOfType<UserManager>()) return *existing;
    platform::Assets& assets = engine.assets();
    engine.BeginBuild();
    platform::GameObject& object = engine.CreateObject("UserManager");
    auto& manager = object.AddComponent<UserManager>();
    manager.matchCountVariable = &assets.Var<int>(kMatchCountVariable);
    manager.experienceModel = &assets.Var<ExperienceModel>(kExperienceModelVariable);
    manager.leagueModel = &assets.Var<LeagueModel>(kLeagueModelVariable);
    manager.userModel = &assets.Var<UserModel>(kUserModelVariable);
    manager.nameSubmitEvent = &assets.Chan<>(kNameSubmitChannel);
    engine.EndBuild();
    return manager;
}

}  // namespace content
