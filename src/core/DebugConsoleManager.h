#pragma once

#include "platform/Component.h"

namespace platform {
class GameObject;
}

// A hidden tap counter: the sixth tap on its button shows the debug overlay.
class DebugConsoleManager : public platform::Component {
public:
    static constexpr int TapsToShow = 6;

    platform::GameObject* canvas = nullptr;

    void Start() override;
    // Bound by the designer to a screen button.
    void OnButtonClick();
    int clickCount() const { return _clickCount; }

private:
    int _clickCount = 0;
};
