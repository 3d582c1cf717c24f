#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"

namespace platform {
class ColorGrading;
}

// Greys the world out through its colour grading while the player character lies dead; the
// revival restores the health and so lifts it.
class DeathEffect : public platform::Component {
public:
    platform::ValueRef<int> playerHealth;
    platform::ColorGrading* effect = nullptr;

    void Start() override;
    void OnDestroy() override;
    void OnHealthChange(int currentHealth);

private:
    platform::Subscription subscription_;
};
