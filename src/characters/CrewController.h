#pragma once

#include <string_view>

#include "core/PlayerRecords.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"

namespace platform {
class Collider;
}
class IInput;
class StackController;
class StackItem;

// What the player character and every hired crew member have in common: the bag on the back
// (bound to the carrier's saved record), whether the carrier is the player, whether it is dead,
// and whether it stands on the raft. Transfer stations, stores and harvesting reach the bag
// through `bagStack`.
class CrewController : public platform::Component {
public:
    // The crew record, shared with the owner's saved record (the player record's crewData, a
    // bot's BotCrewData::crewData); null until Init.
    CrewData* data = nullptr;
    // True while the character is dead. Written by OwnerController.
    bool IsDeath = false;
    // True for the player character, false for a bot: some stations serve only the player.
    bool IsOwner = false;
    // The IInput on the same object: the OwnerController of the player, null for a bot.
    IInput* Input = nullptr;
    StackController* bagStack = nullptr;
    // True while the character stands inside a trigger zone tagged "RaftSpace".
    bool IsOnRaft = false;
    // The bag hides while a fight runs: hidden on attackStartEvent, shown on battleEndEvent, each
    // bagSwapDelay game seconds later (when the clouds over the way there and back cover the
    // screen, so the bag never goes or comes back in view).
    platform::Channel<>* attackStartEvent = nullptr;
    platform::Channel<>* battleEndEvent = nullptr;
    double bagSwapDelay = 0.0;

    // Binds the component to its record and rebuilds the bag from it. Called once: by
    // OwnerController at start for the player, by BotCrewController::Init for a bot.
    void Init(CrewData& crewData, bool isOwner);
    // The topmost landed bag item of that type, taken out of the bag; null when there is none.
    StackItem* TakeItem(std::string_view type);

    void OnAttackStart();
    void OnBattleEnd();

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    void ShowBag(bool shown);
    void SetBagShown(bool shown);

    platform::DelayedCall bagSwap_;
    platform::Subscription attackStartSubscription_;
    platform::Subscription battleEndSubscription_;
};
