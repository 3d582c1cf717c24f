#pragma once

#include "platform/Component.h"

namespace platform {
class FadeGroup;
}

// The battle map's overlay: fades in over the island and takes the touches while open; while
// closed it lets every touch through to the game.
class BattleUIHandler : public platform::Component {
public:
    static constexpr float FadeDuration = 0.25f;

    void Awake() override;
    void EnableMap();
    void DisableMap();
    // Open (or opening): it takes the touches.
    bool IsOpen() const;

private:
    platform::FadeGroup* _canvasGroup = nullptr;
};
