#pragma once

#include "frame/UserModel.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class TextInput;
}

// The name entry of the first run: the generated name, which the user may change.
class NameInputPanel : public platform::Component {
public:
    // Long names would not fit the scoreboard or a leaderboard row.
    static constexpr int kLongestName = 24;

    platform::TextInput* nameInputField = nullptr;
    platform::Channel<>* submitEvent = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;

    void Show();
    // The name as typed (the field already keeps out control characters and stops at
    // kLongestName); an empty name is taken too.
    void ButtonSubmitName();
};
