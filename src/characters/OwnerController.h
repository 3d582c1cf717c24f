#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "characters/IInput.h"
#include "core/PlayerRecords.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace DataManagement::Handlers {
class PlayerDataHandler;
}
namespace platform {
class Animator;
class Input;
class Transform;
}  // namespace platform
class CrewController;
class StackController;
class StackItem;

// The player character's own part: joystick input, gold in and out coin by coin, health, death
// and revival at the spawn point after a battle. Exactly one lives in the game scene; trigger
// zones recognise it as a collider tagged "Player" whose object has an OwnerController.
class OwnerController : public platform::Component, public IInput {
public:
    // The player's gold count: the one shared "goldAmount" variable that the player record, the
    // gold counter and the stations' gold fields are bound to as well.
    platform::Variable<int>* gold = nullptr;
    // Where coins flying to the player land; every landed coin is counted and destroyed at once.
    // Not saved: it starts empty at every start.
    StackController* goldStack = nullptr;
    // Raised at the first touch after the game starts (closes the intro screen).
    platform::Channel<>* firstTimeClickEvent = nullptr;
    // Only its bool "dead" is written here.
    platform::Animator* animator = nullptr;
    CrewController* crewController = nullptr;
    platform::Channel<>* battleEndEvent = nullptr;
    platform::Channel<>* rebornEvent = nullptr;
    platform::Channel<>* deadEvent = nullptr;
    // Where the character is placed at start and after every battle.
    platform::Transform* spawnPosition = nullptr;
    platform::ValueRef<int> baseHealth;
    // Current health; combat lowers it. Its changes are watched when it is a variable.
    platform::ValueRef<int> health;
    // The player record's handler; its data.crewData is the bag's record. When left null, Start
    // looks it up in the engine's assets under "PlayerDataHandler".
    DataManagement::Handlers::PlayerDataHandler* playerDataHandler = nullptr;
    // Real seconds between the end of a battle and the character's return to the spawn point.
    double reviveDelay = 1.0;

    // --- IInput ----------------------------------------------------------------------------------
    glm::vec3 Direction() const override { return _direction; }
    // Writes the direction as it is, listening or not (the property's write).
    void Direction(const glm::vec3& direction) { _direction = direction; }
    // Ignored while not listening or dead.
    void SetDirection(const glm::vec3& direction) override;
    void ClearDirection() override;
    void StartListen() override;
    void StopListen() override;

    // --- Gold ------------------------------------------------------------------------------------
    // Gives the player a coin: it flies to the gold stack and is counted when it lands. False
    // (and not counted) when there is no coin, the gold stack refuses it or the count with the
    // coins already flying is at the largest the save can hold: the coin stays where it lies.
    bool AddGold(StackItem* item);
    // The count with the coins still flying has reached the largest the save can hold.
    bool GoldFull() const;
    // Adds `amount` to the count, stopping at the largest the save can hold: a count that
    // wrapped round to a negative number would be refused at the next start.
    void CountGold(std::int64_t amount);
    // The gold stack's onAddItem: counts a landed coin into `gold` and destroys it.
    void OnGoldAdded(StackItem* item);
    // One unit of gold as a new "Gold" coin under the player's object, for a payment; the caller
    // adds it to its own stack, so it flies there. Null when the count is 0 (or there is no gold
    // variable or coin template).
    StackItem* TakeGold();

    // --- Touch, health, battles ------------------------------------------------------------------
    // Raises firstTimeClickEvent the first time only.
    void HandleFirstTimeClick();
    // At health 0 or below: dead, no input, deadEvent.
    void OnHealthChange(int currentHealth);
    // One second of real time after a battle: revived if dead, otherwise just put back at the
    // spawn point.
    void OnBattleEnded();
    void Respawn();
    // Back to the spawn point, standing still, and steerable.
    void Spawn();

    bool isFirstTimeClick() const { return _isFirstTimeClick; }
    bool isListening() const { return _listenInput; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    glm::vec3 _direction{0.0f};
    platform::Input* _joystick = nullptr;
    bool _isFirstTimeClick = false;
    bool _listenInput = false;

    // The bag's record when no player handler exists (a bare test world): the bag still works,
    // it is just not saved.
    CrewData unsavedCrewData_;
    // The gold stack's own record, emptied at every start.
    StackData goldStackData_;
    platform::Subscription battleEndSubscription_;
    platform::Subscription healthSubscription_;
    platform::DelayedCall afterBattle_;
};
