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

// The channels outlive the scene; the next scene's dispatcher subscribes afresh. Sounds outlive
// it too, by design, but the battle music belongs to the battle of this scene: a match that ends
// mid-battle, a reload or the way back to the lobby must not leave it looping into the next one.
void HapticManager::OnDestroy() {
    subscriptions_.clear();
    FadeBattleMusic();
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

// Not gated by the music switch: a fade only ends what plays, and battle music started before
// the switch went off would otherwise loop for ever. Starting music is what the switch gates.
void HapticManager::FadeBattleMusic() {
    SoundManager::SetVolumeLevel(kBattleMusicKey, 0.0f, 1.0f);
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
        key = kWoodHitKey;
    else if (itemType == "Stone")
        key = kMetalHitKey;
    else if (itemType == "Corn")
        key = kCornHitKey;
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
        key = kWoodTakeKey;
    else if (type == "Stone")
        key = kMetalTakeKey;
    else if (type == "Corn")
        key = kCornTakeKey;
    else if (type == "Gold") {
        // Coins fly in streams: one feedback per throttle span at most.
        if (!PassThrottle(_lastGoldHapticTime)) return;
        key = kGoldTakeKey;
    } else {
        return;
    }
    Sound(key);
    Haptic(HapticPattern::Selection);
}

void HapticManager::OnGenerateItem(StackItem* item) {
    const std::string_view type = TypeOf(item);
    if (type == "Wood" || type == "Metal")
        Sound(kWoodFactoryKey);
    else if (type == "Fish")
        Sound(kFishFactoryKey);
}

void HapticManager::OnUnlockASlot(int) {
    Haptic(HapticPattern::Success);
    Sound(kUnlockSlotKey);
}

void HapticManager::OnBattleModeChange(bool inBattleTrigger) {
    if (inBattleTrigger) Haptic(HapticPattern::MediumImpact);
}

void HapticManager::OnBattleStart() {
    Haptic(HapticPattern::Success);
    Sound(kChargeKey);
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
            kWinDelaySeconds, [] { SoundManager::PlaySoundEffect(kWinKey); }, platform::Clock::Real);
    FadeBattleMusic();
}

void HapticManager::OnSinkEvent() {
    Haptic(HapticPattern::Warning);
    Sound(kEnemyShipSinkKey);
}

void HapticManager::OnOwnerHitEvent(const HitInfo&) {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Haptic(HapticPattern::Selection);
    Sound(kHitKey);
}

void HapticManager::OnCrewHitEvent(const HitInfo&) {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Sound(kHitKey);
}

void HapticManager::OnArrowShoot() {
    if (!PassThrottle(_lastHitHapticTime)) return;
    Sound(kArrowShootKey);
}

void HapticManager::OnOrderComplete() {
    Haptic(HapticPattern::Selection);
    Sound(kOrderCompleteKey);
}

void HapticManager::OnReceiveDamage() {
    Sound(kHurtKey);
}

void HapticManager::OnKillEnemy() {
    Sound(kKillKey);
}

void HapticManager::OnDeath() {
    Sound(kDieKey);
}

void HapticManager::OnHealthChange(platform::IntPair health) {
    if (health.newValue <= 0) {
        Haptic(HapticPattern::Failure);
        FadeBattleMusic();
    } else if (health.newValue < health.oldValue) {
        Haptic(HapticPattern::Warning);
    }
}
