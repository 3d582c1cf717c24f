#pragma once

#include <string>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class GameObject;
}
class NameInputPanel;

// The first screen: on the very first run the terms, then the name; on every later run (once a
// match has been played, even one left unfinished) straight on to the lobby.
class LoginManager : public platform::Component {
public:
    static constexpr const char* kLobbyScene = "Lobby";

    platform::GameObject* privacyPolicy = nullptr;
    NameInputPanel* nameInputPanel = nullptr;
    platform::Variable<int>* matchCountVariable = nullptr;
    platform::Channel<>* nameSubmitEvent = nullptr;
    // The two documents the terms panel links to, opened in the system browser.
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;

    void Awake() override;

    void OnSubmit();
    void ButtonAcceptTerms();
    void ButtonShowTerms();

private:
    platform::Subscription submitted_;
};
