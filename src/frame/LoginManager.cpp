#include "frame/LoginManager.h"

#include "frame/MatchDriver.h"
#include "frame/NameInputPanel.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

void LoginManager::Awake() {
    // A first match the game was closed in is counted only once the lobby shows its loss, yet it
    // was played: its terms were accepted and its name chosen already.
    if (matchCountVariable->value() != 0 || MatchDriver::HasUnfinishedMatch(engine().store())) {
        engine().LoadSceneAsync(kLobbyScene);
    } else if (privacyPolicy != nullptr) {
        privacyPolicy->SetActive(true);
    }
    submitted_ = nameSubmitEvent->Subscribe([this] { OnSubmit(); });
}

void LoginManager::OnSubmit() {
    engine().LoadSceneAsync(kLobbyScene);
}

void LoginManager::ButtonAcceptTerms() {
    if (privacyPolicy != nullptr) privacyPolicy->SetActive(false);
    if (nameInputPanel != nullptr) nameInputPanel->Show();
}

void LoginManager::ButtonShowTerms() {
    engine().device().OpenUrl(termsOfServiceUrl);
    engine().device().OpenUrl(privacyPolicyUrl);
}
