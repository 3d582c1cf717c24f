#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class FadeGroup;
}

// The red flash over the whole screen when the player character is hurt.
class DamageUIEffect : public platform::Component {
public:
    static constexpr float kFlashAlpha = 0.5f;
    static constexpr double kHoldSeconds = 0.2;
    static constexpr double kFadeSeconds = 0.2;

    platform::Channel<>* hurtEvent = nullptr;
    platform::FadeGroup* canvasGroup = nullptr;  // the flash overlay

    void Start() override;
    void OnDestroy() override;
    void OnHurt();

private:
    platform::Subscription subscription_;
};
