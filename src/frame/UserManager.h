#pragma once

#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

// The user's profile, kept apart from the island: loaded from the key-value store when the
// application starts, alive for the whole run, written back at every change.
class UserManager : public platform::Component {
public:
    static constexpr int ModelVersion = 4;

    // The shared variables the screens read; set by the scene wiring before Awake.
    platform::Variable<int>* matchCountVariable = nullptr;
    platform::Variable<ExperienceModel>* experienceModel = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;
    platform::Channel<>* nameSubmitEvent = nullptr;

    void Awake() override;

    void GetUserData();
    void SaveUser();
    void CreateUserData();
    void IncrementExp(int exp);
    void IncrementCup(int cups);
    void OnSubmitName();

private:
    platform::Subscription nameSubmitted_;
};
