#pragma once

#include "platform/Component.h"

namespace platform {
class GameObject;
class ParticleEffect;
}  // namespace platform

// Targets of the harpoon clip's animation events: the catch on the harpoon, and the splash.
class HarpoonAnimationController : public platform::Component {
public:
    platform::GameObject* woodPlaceholder = nullptr;
    platform::ParticleEffect* smokeParticle = nullptr;

    void SetWoodActive();
    void SetWoodInactive();
    void PlayParticle();
};
