#include "production/SoldierGenerator.h"

#include <algorithm>
#include <string>

#include "characters/OwnerController.h"
#include "core/ArmyDataHandler.h"
#include "core/ArmyRoster.h"
#include "core/GameManager.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "production/CoinPayment.h"
#include "production/DummyController.h"
#include "production/SoldierFactory.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Production {

void SoldierGenerator::Init(const std::shared_ptr<GeneratorData>& generatorData, int generatorGoldNeed,
                            int increment, const std::string& type) {
    if (!generatorData) return;
    data = generatorData;
    _itemType = type;
    _goldIncrement = increment;
    _baseGoldNeed = generatorGoldNeed;
    if (goldStack != nullptr) {
        goldStackData_ = StackData{};
        goldStack->Init(goldStackData_);
    }
    battleEnd_.Reset();
    if (battleEndEvent != nullptr) battleEnd_ = battleEndEvent->Subscribe([this] { OnBattleEnd(); });
    CalculateGoldNeed();
    ShowOnSign(_goldNeed - data->paidGoldAmount);
    // At a start the stations are opened before the army has its soldiers back, so whether the
    // army is full is known only a frame later. With it full nothing runs until it has room
    // again, and the figure and its sign stay hidden.
    StopRoutine(startRoutine_);
    startRoutine_ = StartRoutine(StartWhenArmyIsKnown());
}

platform::Routine SoldierGenerator::StartWhenArmyIsKnown() {
    co_await platform::NextFrame();
    if (!IsRunning() && !ArmyIsFull()) StartRoutines();
}

bool SoldierGenerator::ArmyIsFull() {
    const GameManager* const manager = GameManager::Instance;
    return manager != nullptr && manager->armyController != nullptr && manager->armyController->ArmyIsFull();
}

int SoldierGenerator::SoldierCount() const {
    if (armyDataHandler == nullptr) return 0;
    return static_cast<int>(std::count_if(armyDataHandler->container.list.begin(),
                                          armyDataHandler->container.list.end(),
                                          [this](const std::shared_ptr<SoldierData>& soldier) {
                                              return soldier && soldier->type == _itemType;
                                          }));
}

void SoldierGenerator::CalculateGoldNeed() {
    _goldNeed = _baseGoldNeed + SoldierCount() * _goldIncrement;
}

void SoldierGenerator::ShowOnSign(int amount) {
    if (goldText != nullptr) goldText->text = std::to_string(amount);
}

void SoldierGenerator::StartRoutines() {
    // Never two of each: a not-full event for a station already running restarts it.
    StopRoutines();
    generateRoutine_ = StartRoutine(GenerateProductProgress());
    paymentRoutine_ = StartRoutine(PreparePaymentProgress());
    // After a restart the sign shows what is left to pay, not the whole price.
    ShowOnSign(_goldNeed - (data ? data->paidGoldAmount : 0));
}

void SoldierGenerator::StopRoutines() {
    StopRoutine(generateRoutine_);
    StopRoutine(paymentRoutine_);
}

bool SoldierGenerator::TakesGold() const {
    if (!data || !_isSoldierReady || !paymentRoutine_.IsRunning() || data->paidGoldAmount >= _goldNeed)
        return false;
    return CanRecruit();
}

bool SoldierGenerator::CanRecruit() const {
    const SoldierFactory* const factory = gameObject().GetComponent<SoldierFactory>();
    return factory == nullptr || factory->CanCreate();
}

bool SoldierGenerator::IsRunning() const {
    return generateRoutine_.IsRunning() || paymentRoutine_.IsRunning();
}

platform::Routine SoldierGenerator::GenerateProductProgress() {
    while (true) {
        _isSoldierReady = true;
        if (dummyController != nullptr) dummyController->MoveToStand();
        ShowOnSign(_goldNeed);
        // A recruit paid for keeps its gold until it can become a soldier.
        co_await platform::WaitUntil(
            [this] { return data && data->paidGoldAmount >= _goldNeed && CanRecruit(); });
        if (data) data->paidGoldAmount = 0;
        _isSoldierReady = false;
        onGenerateItem.Invoke();
        // The new soldier is counted already: the next one costs an increment more.
        CalculateGoldNeed();
        co_await platform::WaitSeconds(generateInterval.value());
    }
}

platform::Routine SoldierGenerator::PreparePaymentProgress() {
    co_await platform::NextFrame();
    while (true) {
        co_await platform::WaitUntil([this] { return _isSoldierReady; });
        // The divisor is the whole price, not what is left of it.
        co_await platform::WaitSeconds(
            PaymentStepWait(itemDeliveryDelay.value(), goldValue.value(), _goldNeed));
        OwnerController* const owner = _insideOwner.get();
        // A recruit paid in full in the meantime (the production step has not run yet) takes no
        // more coins, nor does one that could not become a soldier.
        if (owner != nullptr && TakesGold()) {
            if (StackItem* const coin = owner->TakeGold()) {
                if (goldStack == nullptr || !goldStack->AddItem(coin)) engine().Destroy(&coin->gameObject());
                ++data->paidGoldAmount;
                ShowOnSign(_goldNeed - data->paidGoldAmount);
            }
        }
        co_await platform::NextFrame();
    }
}

void SoldierGenerator::OnArmyCountChange(bool isFull) {
    if (!data) return;
    // The army's own word settles what the start was waiting for.
    StopRoutine(startRoutine_);
    if (isFull)
        StopRoutines();
    else
        StartRoutines();
}

void SoldierGenerator::OnBattleEnd() {
    if (!data) return;
    const int remaining = _goldNeed - data->paidGoldAmount;
    CalculateGoldNeed();
    // Gold already paid is folded into a lower price by counting it as paid toward the full one:
    // the paid amount is all a restart keeps (the price is counted again from the army), so a
    // lowered price with nothing paid would ask the whole price again after a restart.
    if (remaining < _goldNeed) data->paidGoldAmount = _goldNeed - remaining;
    ShowOnSign(_goldNeed - data->paidGoldAmount);
}

void SoldierGenerator::OnTriggerEnter(platform::Collider& other) {
    if (OwnerController* owner = PayingPlayer(other)) _insideOwner = owner;
}

void SoldierGenerator::OnTriggerExit(platform::Collider& other) {
    OwnerController* const owner = PayingPlayer(other);
    if (owner != nullptr && _insideOwner.get() == owner) _insideOwner.reset();
}

void SoldierGenerator::OnDestroy() {
    battleEnd_.Reset();
}

}  // namespace Production
