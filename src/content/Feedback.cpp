#include "content/Feedback.h"

#include <string>

#include "audio/HapticManager.h"
#include "battle/CameraShakeEffect.h"
#include "battle/HitInfo.h"
#include "characters/CharacterHealth.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/AudioSettings.h"
#include "content/BattleTriggerTemplate.h"
#include "content/Chapters.h"
#include "content/CombatParts.h"
#include "content/PlayerTemplate.h"
#include "content/ResourceTemplates.h"
#include "content/StoreTemplates.h"
#include "content/TemplateParts.h"
#include "content/UnlockPointTemplate.h"
#include "economy/ResourceGenerator.h"
#include "economy/SourceCollectHandler.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace content {

void RaiseItemTransfers(StackController& stack) {
    platform::Channel<StackItem*>* const transfers =
        &stack.engine().assets().Chan<StackItem*>(kItemTransferChannel);
    stack.onAddItem.Add([transfers](StackItem* item) {
        if (item != nullptr) transfers->Raise(item);
    });
}

void RaiseGeneratedItems(StackController& stack) {
    platform::Channel<StackItem*>* const made =
        &stack.engine().assets().Chan<StackItem*>(kGenerateItemChannel);
    stack.onStartItem.Add([made](StackItem* item) {
        if (item != nullptr) made->Raise(item);
    });
}

void RaisePlayerHarvests(ResourceSource::SourceCollectHandler& harvester) {
    platform::Channel<std::string>* const collected =
        &harvester.engine().assets().Chan<std::string>(kPlayerResourceCollectChannel);
    harvester.collectResourceEvent.Add(
        [collected](const std::string& itemType) { collected->Raise(itemType); });
}

void RaisePlayerHarvestedItems(ResourceSource::ResourceGenerator& node) {
    platform::Channel<StackItem*>* const made =
        &node.engine().assets().Chan<StackItem*>(kGenerateItemChannel);
    node.onGenerateItem.Add([made](StackItem* item, CrewController* harvester) {
        if (item != nullptr && harvester != nullptr && harvester->GetComponent<OwnerController>() != nullptr)
            made->Raise(item);
    });
}

HapticManager* BuildFeedbackInGame(platform::Engine& engine) {
    platform::Assets& assets = engine.assets();
    platform::GameObject& object = engine.CreateObject(std::string(kFeedbackObject));
    auto& feedback = object.AddComponent<HapticManager>();

    // What the dispatcher hears, and who raises it. Every channel and switch is an app-wide
    // asset, so it outlives this scene; the dispatcher is the scene's and goes with it.
    feedback.cameraShake = engine.FindObjectOfType<CameraShakeEffect>();  // the follow camera's
    // The player walking into (true) and out of (false) the battle trigger's zone.
    feedback.battleMode = &assets.Var<bool>(kInBattleTriggerVariable, false).Changed;
    // An unlock point's price paid: its slot.
    feedback.unlockEvent = &assets.Chan<int>(kOnUnlockChannel);
    // An item landing on the player's bag or gold stack, or on a station's pile (RaiseItemTransfers).
    feedback.itemTransferEvent = &assets.Chan<StackItem*>(kItemTransferChannel);
    // The player character's swing at a resource node: the node's item type (RaisePlayerHarvests).
    feedback.onResourceCollect = &assets.Chan<std::string>(kPlayerResourceCollectChannel);
    // The player stepping onto an unlock point.
    feedback.unlockTriggerEvent = &assets.Chan<>(kOwnerTriggerChannel);
    // The battle manager's start, end and victory.
    feedback.battleStartEvent = &assets.Chan<>(kBattleStartedChannel);
    feedback.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    feedback.victoryEvent = &assets.Chan<>(kVictoryChannel);
    // The enemy island of a battle beaten (its onDefeated list).
    feedback.sinkEvent = &assets.Chan<>(kSinkChannel);
    // A hired candidate turned into a farming bot (each candidate's own channel, passed on).
    feedback.crewGenerateEvent = &assets.Chan<>(kCrewGenerateChannel);
    // A store's order completed.
    feedback.orderCompleteEvent = &assets.Chan<>(kOrderCompleteChannel);
    // The player character hurt: its health went down.
    feedback.receiveDamageEvent = &assets.Chan<>(kPlayerHurtChannel);
    feedback.killEvent = &assets.Chan<>(kKillChannel);
    // The player character's health reaching zero.
    feedback.deathEvent = &assets.Chan<>(kDeadChannel);
    // Any arrow leaving a bow, the army's and the enemy's.
    feedback.arrowShootEvent = &assets.Chan<>(kArrowShootChannel);
    // The player character's strikes, and the army's soldiers' strikes and arrows.
    feedback.hitEvent = &assets.Chan<HitInfo>(kPlayerHitChannel);
    feedback.crewHitEvent = &assets.Chan<HitInfo>(kSoldierHitChannel);
    // A weapon box coming out of the weapon generator (RaiseGeneratedItems), and the wood, metal
    // and fish the player's hits pop out of resource nodes (RaisePlayerHarvestedItems).
    feedback.generateItemEvent = &assets.Chan<StackItem*>(kGenerateItemChannel);
    // An enemy soldier falling.
    feedback.enemyDeathEvent = &assets.Chan<>(kEnemyDeathChannel);
    feedback.music = &assets.Var<bool>(kMusicSwitchVariable, true);
    feedback.sound = &assets.Var<bool>(kSoundSwitchVariable, true);
    feedback.vibration = &assets.Var<bool>(kVibrationSwitchVariable, true);

    // The player character's health, new value and previous one. The binding lives on the
    // dispatcher's object, and the handle keeps a change during the scene's teardown from
    // reaching a dispatcher that has gone.
    const OwnerController* player = engine.FindObjectOfType<OwnerController>();
    CharacterHealth* health = player != nullptr ? player->GetComponent<CharacterHealth>() : nullptr;
    if (health != nullptr) {
        const platform::Handle<HapticManager> bound(feedback);
        object.AddComponent<ChannelBindings>().subscriptions.push_back(
            health->health.ChangedWithHistory.Subscribe(
                platform::IntPairHandler([bound](platform::IntPair change) {
                    if (bound) bound->OnHealthChange(change);
                })));
    }
    return &feedback;
}

}  // namespace content
