#pragma once

#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
class Animator;
class Collider;
class Transform;
struct Template;
}  // namespace platform

// Raises hurtEvent whenever the unit's health drops.
class HurtEventReceiver : public platform::Component {
public:
    platform::Channel<>* hurtEvent = nullptr;
    platform::ValueRef<int> health;

    void Start() override;

private:
    platform::Subscription subscription_;
};

// At death: the "dead" pose and the death effect.
class DeathController : public platform::Component {
public:
    platform::Animator* animator = nullptr;
    platform::ValueRef<int> health;
    const platform::Template* deathParticle = nullptr;
    platform::Transform* particleSpawnPoint = nullptr;

    void Start() override;
    void OnHealthChange(int value);

private:
    platform::Subscription subscription_;
};

// Two seconds after death the body stops being solid, so the living walk through the fallen.
class DeactiveCollider : public platform::Component {
public:
    static constexpr double kDelay = 2.0;

    platform::ValueRef<int> healthValue;
    platform::Collider* collider = nullptr;  // none: nothing to switch off

    void Start() override;
    void OnHealthChange(int value);

private:
    platform::Subscription subscription_;
    platform::DelayedCall pending_;
};

// The armour pieces go on at the battle trigger and come off when the battle is over:
// hideDelay game seconds after its end, once the clouds cover the way home.
class ArmorHandler : public platform::Component {
public:
    static constexpr const char* kBattleTriggerTag = "BattleTrigger";

    std::vector<platform::GameObject*> armor;
    platform::Channel<>* battleEndEvent = nullptr;
    platform::Variable<bool>* isBattleMode = nullptr;
    double hideDelay = 0.0;

    void ShowArmor(bool shown);

    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Subscription subscription_;
    platform::DelayedCall pendingHide_;
};
