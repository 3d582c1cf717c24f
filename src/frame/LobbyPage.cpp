#include "frame/LobbyPage.h"

#include <string>

#include "frame/Match.h"
#include "frame/MatchDriver.h"
#include "frame/MatchmakingPage.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"

void LobbyPage::Awake() {
    ShowProfile();
    userChanged_ = userModel->Changed.Subscribe([this](const UserModel&) { ShowProfile(); });
    cupsChanged_ = leagueModel->Changed.Subscribe([this](const LeagueModel&) { ShowProfile(); });
    expChanged_ = expModel->Changed.Subscribe([this](const ExperienceModel&) { ShowProfile(); });
    // A lobby loaded by the end of a match is about to show that match's results (which count
    // it), and so is one after a first match the game was closed in: starting the next one over
    // them would hide the outcome and load the island under the results.
    const bool matchEnding = Match::Instance != nullptr && Match::Instance->State == MatchState::End;
    const bool matchLeft = MatchDriver::HasUnfinishedMatch(engine().store());
    if (matchCountVariable->value() == 0 && !matchEnding && !matchLeft) ButtonPlay();
}

void LobbyPage::ShowProfile() {
    if (userNameText != nullptr) userNameText->text = userModel->value().name;
    if (cupCountText != nullptr) cupCountText->text = std::to_string(leagueModel->value().cups);
    if (levelText != nullptr) levelText->text = std::to_string(expModel->value().level);
}

void LobbyPage::ButtonCommunity() {
    engine().device().OpenUrl(communityUrl);
}

void LobbyPage::ButtonPlay() {
    if (auto* matchmaking = engine().FindObjectOfType<MatchmakingPage>()) matchmaking->Show();
}
