#pragma once

#include <string>

#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class Text;
}

// The lobby: who the user is, their cups and level. A user who has never finished a match is
// sent into matchmaking at once.
class LobbyPage : public platform::Component {
public:
    platform::Text* userNameText = nullptr;
    platform::Text* cupCountText = nullptr;
    platform::Text* levelText = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<ExperienceModel>* expModel = nullptr;
    platform::Variable<int>* matchCountVariable = nullptr;
    // The invite page of the game's community, opened in the system browser.
    std::string communityUrl;

    void Awake() override;

    void ButtonCommunity();
    // Starts matchmaking (the lobby's play button).
    void ButtonPlay();

private:
    void ShowProfile();

    // The results panel grants cups and experience after the lobby has been built: the texts
    // follow the profile so they never show the figures from before the match.
    platform::Subscription userChanged_;
    platform::Subscription cupsChanged_;
    platform::Subscription expChanged_;
};
