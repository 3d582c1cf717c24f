#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/HitInfo.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Haptics.h"
#include "platform/Variable.h"

class CameraShakeEffect;
class StackItem;

// The game scene's one feedback dispatcher: turns the game's event channels into haptic pulses,
// sound effects, the music and a small camera shake, gated by the three switches. Game code only
// raises the channels; content connects them here before the first frame.
class HapticManager : public platform::Component {
public:
    static constexpr float kThrottleSeconds = 0.1f;
    static constexpr double kWinDelaySeconds = 0.2;

    CameraShakeEffect* cameraShake = nullptr;
    platform::Channel<bool>* battleMode = nullptr;
    platform::Channel<int>* unlockEvent = nullptr;
    platform::Channel<StackItem*>* itemTransferEvent = nullptr;
    platform::Channel<std::string>* onResourceCollect = nullptr;
    platform::Channel<>* unlockTriggerEvent = nullptr;
    platform::Channel<>* battleStartEvent = nullptr;
    platform::Channel<>* battleEndEvent = nullptr;
    platform::Channel<>* victoryEvent = nullptr;
    platform::Channel<>* sinkEvent = nullptr;
    platform::Channel<>* crewGenerateEvent = nullptr;
    platform::Channel<>* orderCompleteEvent = nullptr;
    platform::Channel<>* receiveDamageEvent = nullptr;
    platform::Channel<>* killEvent = nullptr;
    platform::Channel<>* deathEvent = nullptr;
    platform::Channel<>* arrowShootEvent = nullptr;
    HitChannel* hitEvent = nullptr;
    HitChannel* crewHitEvent = nullptr;
    platform::Channel<StackItem*>* generateItemEvent = nullptr;
    platform::Channel<>* enemyDeathEvent = nullptr;
    // The switches; one left unset counts as off.
    platform::Variable<bool>* music = nullptr;
    platform::Variable<bool>* sound = nullptr;
    platform::Variable<bool>* vibration = nullptr;

    void Start() override;
    void OnDestroy() override;

    void OnMusicSettingsChange(bool state);
    void OnUnlockPointTrigger();
    void OnResourceCollect(const std::string& itemType);
    void OnItemTransfer(StackItem* item);
    void OnGenerateItem(StackItem* item);
    void OnUnlockASlot(int slot);
    void OnBattleModeChange(bool inBattleTrigger);
    void OnBattleStart();
    void OnBattleEnd();
    void OnVictory();
    void OnSinkEvent();
    void OnOwnerHitEvent(const HitInfo& info);
    void OnCrewHitEvent(const HitInfo& info);
    void OnArrowShoot();
    void OnOrderComplete();
    void OnReceiveDamage();
    void OnKillEnemy();
    void OnDeath();
    void OnHealthChange(platform::IntPair health);

private:
    bool On(const platform::Variable<bool>* toggle) const { return toggle != nullptr && toggle->value(); }
    void Haptic(platform::HapticPattern pattern);
    void Sound(std::string_view key);
    void ShakeSmall();
    void FadeBattleMusic();
    // Whether the game clock is more than the throttle past `last`; if so it becomes now.
    bool PassThrottle(double& last);

    // The game clock is a double; a float would blur the 0.1 s test after a long session.
    double _lastGoldHapticTime = 0.0;
    double _lastHitHapticTime = 0.0;
    std::vector<platform::Subscription> subscriptions_;
};
