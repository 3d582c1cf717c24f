/*
 * Turns the stick into a movement direction each frame and keeps the player's gold, life and
 * return from battle. Start binds the gold count, the record handler, the gold stack and the
 * health subscription, then lets Spawn switch listening on. A coin enters through AddGold and is
 * counted in OnGoldAdded. Health at 0 shuts input off, and the delayed call after a battle revives
 * or repositions the character. OnDestroy counts the coins in flight and drops the subscriptions.
 */
#include "characters/OwnerController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "characters/CrewController.h"
#include "core/PlayerDataHandler.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {
constexpr std::string_view kPlayerDataHandlerAsset = "PlayerDataHandler";
constexpr std::string_view kGoldAmountVariable = "goldAmount";
constexpr std::string_view kCoinTemplate = "Gold";
}  // namespace

void OwnerController::SetDirection(const glm::vec3& direction) {
    // Death is tested apart from listening, because StartListen can switch listening on for a dead
    // character.
    if (!_listenInput || (crewController != nullptr && crewController->IsDeath)) return;
    _direction = direction;
}

void OwnerController::ClearDirection() {
    _direction = glm::vec3(0.0f);
}

void OwnerController::StartListen() {
    _listenInput = true;
}

void OwnerController::StopListen() {
    ClearDirection();
    _listenInput = false;
}

bool OwnerController::AddGold(StackItem* item) {
    return goldStack != nullptr && !GoldFull() && goldStack->AddItem(item);
}

bool OwnerController::GoldFull() const {
    if (gold == nullptr) return false;
    // The sum is taken in 64 bits so it cannot overflow near the limit. With the count 2 below the
    // largest int and 2 coins in flight, the next coin is refused.
    const auto flying = static_cast<std::int64_t>(goldStackData_.itemData.size());
    return std::int64_t{gold->value()} + flying >= std::numeric_limits<int>::max();
}

void OwnerController::CountGold(std::int64_t amount) {
    if (gold == nullptr) return;
    const std::int64_t sum = std::int64_t{gold->value()} + amount;
    // The lower bound keeps a negative amount from taking the count below 0.
    gold->SetValue(static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max())));
}

void OwnerController::OnGoldAdded(StackItem* item) {
    if (item == nullptr) return;
    CountGold(1);
    // GoldFull and OnDestroy treat what the stack's record holds as not yet counted, so a counted
    // coin has to leave the stack.
    if (goldStack != nullptr) goldStack->RemoveItem(item);
    item->gameObject().SetActive(false);
    engine().Destroy(&item->gameObject());
}

StackItem* OwnerController::TakeGold() {
    if (gold == nullptr || gold->value() <= 0) return nullptr;
    const platform::Template* coinTemplate = engine().templates().Load(kCoinTemplate);
    if (coinTemplate == nullptr) return nullptr;
    platform::GameObject* coin = engine().Instantiate(*coinTemplate, &transform());
    StackItem* item = coin != nullptr ? coin->GetComponent<StackItem>() : nullptr;
    if (item == nullptr) {
        // A coin template without its item part cannot be paid with; the count stays as it was.
        if (coin != nullptr) engine().Destroy(coin);
        return nullptr;
    }
    // Charged after the coin and its item part are known to exist, so a failed attempt costs
    // nothing.
    gold->Add(-1);
    item->data = std::make_shared<StackItemData>();
    item->data->type = std::string(kCoinTemplate);
    return item;
}

void OwnerController::HandleFirstTimeClick() {
    if (_isFirstTimeClick) return;
    // Set before raising, so a listener that leads back here does not raise the event twice.
    _isFirstTimeClick = true;
    if (firstTimeClickEvent != nullptr) firstTimeClickEvent->Raise();
}

void OwnerController::OnHealthChange(int /*currentHealth*/) {
    if (health.value() > 0) return;
    if (crewController != nullptr) crewController->IsDeath = true;
    ClearDirection();
    _listenInput = false;
    if (deadEvent != nullptr) deadEvent->Raise();
}

void OwnerController::OnBattleEnded() {
    // Real time: the battle's end may come while the game clock is slowed or stopped.
    afterBattle_ = engine().After(
        reviveDelay,
        [this] {
            // Health is read when the delay runs out, so a death during the delay still leads to a
            // revival.
            if (health.value() <= 0) {
                Respawn();
            } else {
                Spawn();
            }
        },
        platform::Clock::Real, this);
}

void OwnerController::Respawn() {
    // Must be cleared for steering to work again: SetDirection refuses input while it is set, even
    // though Spawn turns listening on.
    if (crewController != nullptr) crewController->IsDeath = false;
    health.SetValue(baseHealth.value());
    if (animator != nullptr) animator->SetBool("dead", false);
    Spawn();
    if (rebornEvent != nullptr) rebornEvent->Raise();
}

void OwnerController::Spawn() {
    _listenInput = true;
    if (spawnPosition != nullptr) {
        transform().SetPositionAndRotation(spawnPosition->position(), spawnPosition->rotation());
    }
    // The run that was going on elsewhere (the battle, the way to it) must not carry the
    // character off the spawn point.
    if (auto* body = GetComponent<platform::Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
}

void OwnerController::Start() {
    if (battleEndEvent != nullptr)
        battleEndSubscription_ = battleEndEvent->Subscribe([this] { OnBattleEnded(); });
    _joystick = &engine().input();

    if (gold == nullptr) gold = &engine().assets().Var<int>(kGoldAmountVariable, 0);
    if (playerDataHandler == nullptr) {
        playerDataHandler =
            engine().assets().Find<DataManagement::Handlers::PlayerDataHandler>(kPlayerDataHandlerAsset);
    }
    if (crewController != nullptr) {
        crewController->Init(
            playerDataHandler != nullptr ? playerDataHandler->data.crewData : unsavedCrewData_, true);
    }

    if (goldStack != nullptr) {
        goldStackData_ = StackData{};
        goldStack->Init(goldStackData_);
        // The handler now points into this component, which is why OnDestroy has to take the
        // pointer back.
        if (playerDataHandler != nullptr) playerDataHandler->goldOnTheWay = &goldStackData_;
    }
    if (platform::Variable<int>* watched = health.variable()) {
        healthSubscription_ = watched->Changed.Subscribe([this](const int& value) { OnHealthChange(value); });
    }
    Spawn();
}

void OwnerController::Update() {
    if (_joystick == nullptr) return;
    const glm::vec2 stick = _joystick->direction();
    SetDirection(glm::vec3(stick.x, 0.0f, stick.y));
    // Steering with the keys is a first touch too: the intro hint must not outlive it.
    if (_joystick->pointerDownThisFrame() || stick != glm::vec2(0.0f)) HandleFirstTimeClick();
}

void OwnerController::OnDestroy() {
    // Coins still flying when the character goes (the scene ends) count as landed, so the save
    // that follows keeps them.
    if (playerDataHandler != nullptr && playerDataHandler->goldOnTheWay == &goldStackData_) {
        // Cleared before counting, so the same coins do not show both as on the way and in the
        // count.
        playerDataHandler->goldOnTheWay = nullptr;
        CountGold(static_cast<std::int64_t>(goldStackData_.itemData.size()));
    }
    afterBattle_.Cancel();
    battleEndSubscription_.Reset();
    healthSubscription_.Reset();
}
