#pragma once

#include <memory>
#include <string>

#include "core/StationRecords.h"
#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/ValueRef.h"
#include "stack/StackData.h"

namespace DataManagement::Handlers {
class ArmyDataHandler;
}
namespace platform {
class Collider;
class Text;
}  // namespace platform
class OwnerController;
class StackController;

namespace Production {

class DummyController;

// A soldier generator's price, payment and production. A recruit figure walks to its stand;
// while the player stands in the zone the station takes gold from the player coin by coin, and
// once the price is paid the soldier is created (onGenerateItem) and the next figure comes after
// generateInterval. Every soldier of the station's type in the army makes the next one dearer by
// the increment. The station stands still while the army is full.
class SoldierGenerator : public platform::Component {
public:
    std::shared_ptr<GeneratorData> data;
    std::string _itemType;
    // Pause after a recruit before the next figure walks in, seconds.
    platform::ValueRef<float> generateInterval{2.0f};
    // The army records: their soldiers of _itemType price the recruit.
    DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;
    // Base seconds per payment step.
    platform::ValueRef<float> itemDeliveryDelay{1.0f};
    // The player's gold count.
    platform::ValueRef<int> goldValue;
    // The battle-ended channel; Init subscribes to it.
    platform::Channel<>* battleEndEvent = nullptr;
    DummyController* dummyController = nullptr;
    // Where the paid coins land. Not saved.
    StackController* goldStack = nullptr;
    // The price sign: the gold still to pay.
    platform::Text* goldText = nullptr;
    // Invoked when a recruit is paid; the template binds the factory's GenerateProduct.
    platform::CallbackList<> onGenerateItem;
    platform::Handle<OwnerController> _insideOwner;
    int _goldNeed = 0;
    int _goldIncrement = 0;
    int _baseGoldNeed = 0;
    bool _isSoldierReady = false;

    void Init(const std::shared_ptr<GeneratorData>& generatorData, int generatorGoldNeed, int increment,
              const std::string& type);
    // Bound to the army's full / not-full channel.
    void OnArmyCountChange(bool isFull);
    // After a battle: soldiers lost lower the price; what the player still owes never rises.
    void OnBattleEnd();

    // _goldNeed by the price rule: the base price and an increment per soldier of the type.
    void CalculateGoldNeed();
    void StartRoutines();
    void StopRoutines();
    // Whether the production and payment routines run.
    bool IsRunning() const;
    // Whether the station takes the player's coins now: a recruit waits, the army has room, and
    // the coins would buy a soldier.
    bool TakesGold() const;
    // Soldiers of _itemType in the army records.
    int SoldierCount() const;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDestroy() override;

private:
    platform::Routine GenerateProductProgress();
    platform::Routine PreparePaymentProgress();
    // Starts the routines a frame after Init unless the army is full by then.
    platform::Routine StartWhenArmyIsKnown();
    // The sign shows `amount` as a plain integer.
    void ShowOnSign(int amount);
    static bool ArmyIsFull();
    bool CanRecruit() const;

    StackData goldStackData_;
    platform::Subscription battleEnd_;
    platform::RoutineHandle startRoutine_;
    platform::RoutineHandle generateRoutine_;
    platform::RoutineHandle paymentRoutine_;
};

}  // namespace Production
