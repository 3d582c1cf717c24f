#include "audio/HapticManager.h"

#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "battle/CameraShakeEffect.h"
#include "platform/Engine.h"
#include "stack/StackItem.h"
#include "stack/StackItemData.h"

using platform::HapticPattern;

namespace {

// An item's type, or nothing for an item without a record.
std::string_view TypeOf(const StackItem* item) {
    return item != nullptr && item->data != nullptr ? std::string_view(item->data->type) : std::string_view();
}

template <class Channel, class Handler>
void Listen(std::vector<platform::Subscription>& subscriptions, Channel* channel, Handler handler) {
    if (channel != nullptr) subscriptions.push_back(channel->Subscribe(std::move(handler)));
}

}  // namespace

void HapticManager::Start() {
    if (On(music)) SoundManager::PlayMusic(kSeaMusicKey);
    // This order is the order reactions run in when one raise reaches several of them.
    subscriptions_.reserve(19);
    if (music != nullptr)
        subscriptions_.push_back(
            music->Changed.Subscribe([this](const bool& state) { OnMusicSettingsChange(state); }));
    Listen(subscriptions_, receiveDamageEvent, [this] { OnReceiveDamage(); });
    Listen(subscriptions_, battleMode, [this](const bool& inTrigger) { OnBattleModeChange(inTrigger); });
    // A crew member joining gives the same feedback as a completed order.
    Listen(subscriptions_, crewGenerateEvent, [this] { OnOrderComplete(); });
    Listen(subscriptions_, unlockEvent, [this](const int& slot) { OnUnlockASlot(slot); });
    Listen(subscriptions_, itemTransferEvent, [this](StackItem* const& item) { OnItemTransfer(item); });
    Listen(subscriptions_, onResourceCollect, [this](const std::string& type) { OnResourceCollect(type); });
    Listen(subscriptions_, generateItemEvent, [this](StackItem* const& item) { OnGenerateItem(item); });
    Listen(subscriptions_, orderCompleteEvent, [this] { OnOrderComplete(); });
    Listen(subscriptions_, unlockTriggerEvent, [this] { OnUnlockPointTrigger(); });
    Listen(subscriptions_, battleStartEvent, [this] { OnBattleStart(); });
    Listen(subscriptions_, battleEndEvent, [this] { OnBattleEnd(); });
    Listen(subscriptions_, victoryEvent, [this] { OnVictory(); });
    Listen(subscriptions_, sinkEvent, [this] { OnSinkEvent(); });
    Listen(subscriptions_, hitEvent, [this](const HitInfo& info) { OnOwnerHitEvent(info); });
    Listen(subscriptions_, crewHitEvent, [this](const HitInfo& info) { OnCrewHitEvent(info); });
    Listen(subscriptions_, deathEvent, [this] { OnDeath(); });
    Listen(subscriptions_, enemyDeathEvent, [this] { OnKillEnemy(); });
    Listen(subscriptions_, arrowShootEvent, [this] { OnArrowShoot(); });
}

// The channels outlive the scene; the next scene's dispatcher subscribes afresh.
void HapticManager::OnDestroy() {
    subscriptions_.clear();
}

void HapticManager::Haptic(HapticPattern pattern) {
    if (On(vibration)) engine().haptics().Play(pattern);
}

void HapticManager::Sound(std::string_view key) {
    if (On(sound)) SoundManager::PlaySoundEffect(key);
}

void HapticManager::ShakeSmall() {
    if (cameraShake != nullptr) cameraShake->ShakeSmall();
}

void HapticManager::FadeBattleMusic() {
    if (On(music)) SoundManager::SetVolumeLevel(kBattleMusicKey, 0.0f, 1.0f);
}

bool HapticManager::PassThrottle(double& last) {
    const double now = engine().time().time;
    // Strictly later, allowing for the rounding of summed frame steps: six frames of 1/60 s are
    // exactly the throttle, and still too early.
    if (now - last <= kThrottleSeconds + platform::kTimeEpsilon) return false;
    last = now;
    return true;
}

void HapticManager::OnMusicSettingsChange(bool state) {
    if (state)
        SoundManager::PlayMusic(kSeaMusicKey);
    else
        SoundManager::Kill(kSeaMusicKey);
}

void HapticManager::OnUnlockPointTrigger() {
    Haptic(HapticPattern::Selection);
}

void HapticManager::OnResourceCollect(const std::string& itemType) {
    std::string_view key;
    if (itemType == "Wood")
        key = "wood_hit";
    else if (itemType == "Stone")
        key = "metal_hit";
    else if (itemType == "Corn")
        key = "corn_hit";
    if (!key.empty()) {
        Sound(key);
        Haptic(HapticPattern::Selection);
    }
    ShakeSmall();
}

void HapticManager::OnItemTransfer(StackItem* item) {
    const std::string_view type = TypeOf(item);
    std::string_view key;
    if (type == "Wood")
        key = "wood_take";
    else if (type == "Stone")
        key = "metal_take";
    else if (type == "Corn")
        key = "corn_take";
    else if (type == "Gold") {
        // Coins fly in streams: one feedback per throttle span at most.
        if (!PassThrottle(_lastGoldHapticTime)) return;
        key = "gold_take";
    } else {
        return;
    }
    Sound(key);
    Haptic(HapticPattern::Selection);
}

void HapticManager::OnGenerateItem(StackItem* item) {
    const std::string_view type = TypeOf(item);
    if (type == "Wood" || type == "Metal")
        Sound("wood_factory");
    else if (type == "Fish")
        Sound("fish_factory");
}

void HapticManager::OnUnlockASlot(int) {
    Haptic(HapticPattern::Success);
    Sound("unlock_slot");
}

void HapticManager::OnBattleModeChange(bool inBattleTrigger) {
    if (inBattleTrigger) Haptic(HapticPattern::MediumImpact);
}

void HapticManager::OnBattleStart() {
    Haptic(HapticPattern::Success);
    Sound("charge");
    if (On(music)) SoundManager::PlayMusic(kBattleMusicKey);
}

void HapticManager::OnBattleEnd() {
    FadeBattleMusic();
}

void HapticManager::OnVictory() {
    Haptic(HapticPattern::Success);
    // On the real clock, and without asking the switch again: the win was earned with sound on.
    // Not tied to the dispatcher, so a scene that ends meanwhile still hears it.
    if (On(sound))
        engine().After(
            kWinDelaySeconds, [] { SoundManager::PlaySoundEffect("win"); }, platform::Clock::Real);
    FadeBattleMusic();
}

void HapticManager::OnSinkEvent() {
    Haptic(HapticPattern::Warning);
    Sound("enemy_ship_sink");
}

void HapticManager::OnOwnerHitEvent(const HitInfo&) {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Haptic(HapticPattern::Selection);
    Sound("hit");
}

void HapticManager::OnCrewHitEvent(const HitInfo&) {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Sound("hit");
}

void HapticManager::OnArrowShoot() {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Sound("arrow_shoot");
}

void HapticManager::OnOrderComplete() {
    Haptic(HapticPattern::Selection);
    Sound("order_complete");
}

void HapticManager::OnReceiveDamage() {
    Sound("hurt");
}

void HapticManager::OnKillEnemy() {
    Sound("kill");
}

void HapticManager::OnDeath() {
    Sound("die");
}

void HapticManager::OnHealthChange(platform::IntPair health) {
    if (health.newValue <= 0) {
        Haptic(HapticPattern::Failure);
        FadeBattleMusic();
    } else if (health.newValue < health.oldValue) {
        Haptic(HapticPattern::Warning);
    }
}
