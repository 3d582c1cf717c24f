#pragma once

#include <string>
#include <vector>

#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

namespace platform {
class FadeGroup;
class GameObject;
class Text;
}  // namespace platform

// Staged matchmaking: the opponent slot flicks through names of the pool and cup counts close to
// the user's, settles on one, and the match begins. There is no other player behind it.
class MatchmakingPage : public platform::Component {
public:
    static constexpr const char* kMatchObjectName = "MatchController";
    static constexpr const char* kBotUserId = "Bot";
    // How far the opponent's cups may lie from the user's: from cups - 15 (never below 0) to
    // cups + 14.
    static constexpr int kCupsBelow = 15;
    static constexpr int kCupsAbove = 14;
    static constexpr int kFewestFlicks = 20;
    static constexpr int kMostFlicks = 49;
    static constexpr double kFlickSeconds = 0.1;
    static constexpr double kHoldSeconds = 1.0;
    static constexpr double kFadeSeconds = 0.2;

    platform::Text* playerNameText = nullptr;
    platform::Text* enemyNameText = nullptr;
    platform::Text* playerCupText = nullptr;
    platform::Text* enemyCupText = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;
    platform::Variable<int>* matchCountVariable = nullptr;
    const std::string* userNamePool = nullptr;  // one name per line
    // The page's visible part, shown by Show; the component stays findable while it is hidden.
    platform::GameObject* page = nullptr;
    platform::FadeGroup* _canvasGroup = nullptr;

    void Show();
    void CreateMatch(std::string enemyName);

    bool IsSearching() const { return searching_.IsRunning(); }
    int enemyCups() const { return _enemyCups; }

private:
    platform::Routine Matchmaking();

    int _enemyCups = 0;
    int _playerCups = 0;
    std::vector<std::string> _enemyNames;
    platform::RoutineHandle searching_;
};
