#pragma once

#include "platform/Component.h"
#include "platform/Variable.h"

// A character's own health variables: every instance of a character template has its own, so
// value references (the player's health, a health bar, the combat's health controller) bind to
// them and hear each change.
class CharacterHealth : public platform::Component {
public:
    explicit CharacterHealth(int full = 100) : health("health", full), baseHealth("baseHealth", full) {}

    // Current health; combat lowers it.
    platform::Variable<int> health;
    // Full health: what a revival restores.
    platform::Variable<int> baseHealth;
};
