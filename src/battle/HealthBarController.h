#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
class FadeGroup;
class Slider;
}  // namespace platform

// A bar over one unit: the front part jumps to the unit's health at once, the back part follows
// a moment later, so a hit shows what it took. In battle the bar hides when the unit falls and
// fades in again once it is whole.
class HealthBarController : public platform::Component {
public:
    static constexpr double kFollowDelay = 0.5;
    static constexpr double kFollowSeconds = 0.5;
    static constexpr double kShowDelay = 0.5;
    static constexpr double kShowSeconds = 0.5;
    static constexpr double kBattleEndDelay = 1.0;
    static constexpr double kBattleEndSeconds = 0.5;
    static constexpr double kRemoveDelay = 2.0;

    platform::Slider* frontSlider = nullptr;
    platform::Slider* backSlider = nullptr;
    platform::ValueRef<int> baseHealth;  // kept for the designer; the bar reads healthPool
    platform::ValueRef<int> health;
    platform::ValueRef<int> healthPool;
    platform::Variable<bool>* isBattleMode = nullptr;
    platform::FadeGroup* canvasGroup = nullptr;

    void Start() override;
    void OnDestroy() override;

    void OnHealthChanged(int currentHealth);
    // Bound to the battle-started channel: the unit goes into the fight whole.
    void OnBattleStart();
    void OnBattleEnd();
    // Bound to the death of a unit that does not revive; the bar goes with it.
    void OnDeath(platform::GameObject* unit);

    platform::Channel<int>* healthChangeEvent() const { return _healthChangeEvent; }

private:
    float Fraction(int currentHealth) const;

    platform::Channel<int>* _healthChangeEvent = nullptr;
    platform::Subscription subscription_;
    bool fallen_ = false;
};
