#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/ClientData.h"
#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "economy/ProductLevelData.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/ValueList.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace DataManagement::Handlers {
class OnBoardingDataHandler;
}
namespace platform {
class Collider;
class GameObject;
class Transform;
struct Template;
}  // namespace platform
class ClientController;
class CrewController;
class OrderItemView;
class OwnerController;
class RandomPositionSelector;
class StackController;
class StackItem;

// A store: one client at a time walks to the desk and orders products; while the player and
// crew members stand in the store's zone the store takes the ordered items out of their bags into
// the client's basket; the complete order is paid in coins onto the payment pile, from which the
// player standing in the zone picks them up. Three routines run it: spawn, order and gold.
class StoreController : public platform::Component, public RecordOwner<StoreData> {
public:
    platform::Transform* spawnPoint = nullptr;
    platform::Transform* leavePoint = nullptr;
    platform::Transform* clientStandPoint = nullptr;
    // The store's record, shared with its handler.
    std::shared_ptr<StoreData> data;
    // Index into orderLevelData.
    platform::ValueRef<int> clientLevel;
    // Least seconds between two clients.
    platform::ValueRef<float> spawnInterval{1.0f};
    // Seconds the player needs to pick up the whole payment pile.
    platform::ValueRef<float> itemTransportDuration{1.0f};
    // Where farming bots stand to deliver.
    RandomPositionSelector* botTargetPoint = nullptr;
    // Shown when a battle ends.
    platform::GameObject* deskMesh = nullptr;
    platform::Channel<>* orderCompleteEvent = nullptr;
    // One entry per client level.
    const platform::ValueList<ProductLevelData>* orderLevelData = nullptr;
    StackController* paymentStack = nullptr;
    platform::Handle<ClientController> currentClient;
    // Stores built so far in the scene; each store counts itself in Init.
    platform::Variable<int>* storeCount = nullptr;
    // The order panel's entries live here.
    platform::Transform* orderListParent = nullptr;
    // One order panel entry (an object with an OrderItemView).
    const platform::Template* itemViewTemplate = nullptr;
    // The current client's entries.
    std::vector<platform::Handle<OrderItemView>> _views;
    // Characters in the zone, in the order they came in, and how many of each one's colliders
    // touch it: a character with two colliders is inside until the last one leaves.
    std::vector<platform::Handle<CrewController>> _insideCrews;
    std::vector<int> _insideContacts;
    platform::Handle<OwnerController> _insideOwner;
    // The player walked in with a full bag that nothing of the order is in (see the trash bin).
    platform::Channel<>* cantSellEvent = nullptr;
    // Its didUsedTrashBin silences cantSellEvent for good.
    DataManagement::Handlers::OnBoardingDataHandler* onBoardingDataHandler = nullptr;

    // Binds the record: the payment pile comes back as saved, and a saved client walks in again
    // 0.1 s later (real time).
    void Init(const std::shared_ptr<StoreData>& record) override;
    // Spawn, order and gold routines (again, after a battle).
    void StartAllRoutines();
    // A new client of the current client level; it becomes data.clientData.
    std::shared_ptr<ClientData> CreateClientData();
    // The client walks in from the spawn point and the order panel shows its order.
    void GenerateClient(const std::shared_ptr<ClientData>& clientData);
    // Counts down the first panel entry of the type.
    void DecreaseItem(std::string_view itemType);
    void ClearItemView();
    // False exactly when a client waits, the player's bag is full and nothing in it is wanted.
    bool IsPlayerCantSatisfyOrder(const OwnerController& owner) const;

    // For the battle's designer-bound callbacks: the store pauses (client and order stay as they
    // are) and comes back.
    void OnBattleStart();
    void OnBattleEnd();

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Routine SpawnRoutine();
    platform::Routine OrderRoutine();
    platform::Routine GoldRoutine();
    void StopStoreRoutines();
    int LandedPaymentCount() const;
    bool IsWanted(std::string_view itemType) const;
    void ForgetDeadCrews();

    platform::RoutineHandle spawnRoutine_;
    platform::RoutineHandle orderRoutine_;
    platform::RoutineHandle goldRoutine_;
    // A paid client on its way out of the order routine; sent off at once if a battle paused the
    // store in between.
    platform::Handle<ClientController> leavingClient_;
    // The items of one pass, reused.
    std::vector<StackItem*> collection_;
};
