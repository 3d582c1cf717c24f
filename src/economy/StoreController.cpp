/*
 * Runs a store's desk: clients arrive with a random order, characters in the trigger zone hand
 * over items, and the client pays coins onto a pile that the owner empties. Three routines share
 * the work: SpawnRoutine fills currentClient, OrderRoutine serves it and clears it again, which
 * lets the next one in, and GoldRoutine moves coins from the pile to the owner. The trigger
 * callbacks keep the characters OrderRoutine takes items from and the owner GoldRoutine pays. Init
 * takes the record and starts the routines; a battle stops them and its end starts them anew.
 */
#include "economy/StoreController.h"

#include <algorithm>
#include <string>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "core/OnBoardingDataHandler.h"
#include "economy/ClientController.h"
#include "economy/OrderItemView.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

constexpr const char* kClientTemplate = "Client";
constexpr const char* kPlayerTag = "Player";
constexpr const char* kCoinType = "Gold";

// The store's rhythm.
constexpr double kRestoredClientDelay = 0.1;  // real time
constexpr double kOrderLookInterval = 0.1;
constexpr double kPassInterval = 0.2;
constexpr double kPaymentDuration = 0.4;  // for the whole payment, whatever its size
constexpr double kLeaveDelay = 0.3;
constexpr double kGoldPickupDelay = 1.0;

// The coins of a payment not yet on the pile. If the order routine is stopped halfway (a battle,
// the scene ending), they would hang at the client: they go instead.
struct UnpaidCoins {
    std::vector<platform::Handle<StackItem>> coins;
    // Index of the first coin not handed over yet. With 8 coins and next at 3, the destructor
    // destroys coins 3 to 7 and leaves the first three alone.
    std::size_t next = 0;

    UnpaidCoins() = default;
    // Not copyable, since two copies would both destroy the same coins.
    UnpaidCoins(const UnpaidCoins&) = delete;
    UnpaidCoins& operator=(const UnpaidCoins&) = delete;
    ~UnpaidCoins() {
        for (std::size_t i = next; i < coins.size(); ++i) {
            if (StackItem* coin = coins[i].get()) coin->engine().Destroy(&coin->gameObject());
        }
    }
};

}  // namespace

void StoreController::Init(const std::shared_ptr<StoreData>& record) {
    if (!record) return;
    if (storeCount != nullptr) storeCount->Add(1);
    data = record;
    // The two lists run in parallel: entry i of _insideContacts counts the colliders of character
    // i that are inside. Whatever changes one must change the other.
    _insideCrews.clear();
    _insideContacts.clear();
    if (paymentStack != nullptr) paymentStack->Init(data->stack);
    if (!data->clientData) {
        StartAllRoutines();
        return;
    }
    const std::shared_ptr<ClientData> saved = data->clientData;
    engine().After(
        kRestoredClientDelay,
        [this, saved] {
            // The client comes before the routines: SpawnRoutine, finding currentClient empty,
            // would roll a new order and overwrite the saved one in the record.
            GenerateClient(saved);
            StartAllRoutines();
        },
        platform::Clock::Real, &gameObject());
}

void StoreController::StartAllRoutines() {
    // Stopping first keeps a second call from leaving two sets of routines at work on the same
    // client and pile.
    StopStoreRoutines();
    spawnRoutine_ = StartRoutine(SpawnRoutine());
    orderRoutine_ = StartRoutine(OrderRoutine());
    goldRoutine_ = StartRoutine(GoldRoutine());
}

void StoreController::StopStoreRoutines() {
    StopRoutine(spawnRoutine_);
    StopRoutine(orderRoutine_);
    StopRoutine(goldRoutine_);
    // A client that has paid is no longer the store's business: it goes now instead of standing
    // at the desk until the routines come back.
    if (ClientController* paid = leavingClient_.get()) {
        // Cleared before the call, so the same client is not sent off a second time.
        leavingClient_.reset();
        paid->Leave(leavePoint != nullptr ? leavePoint->position() : paid->transform().position());
    }
}

// Rolls the payment and the order for the current client level and puts them in the store's
// record, which shares the object with the caller. Without a level table the order stays empty.
std::shared_ptr<ClientData> StoreController::CreateClientData() {
    auto client = std::make_shared<ClientData>();
    if (orderLevelData != nullptr && !orderLevelData->empty()) {
        // The table covers every level the steps reach (checked at load); the clamp only keeps a
        // wrong binding from reading outside it.
        const int last = static_cast<int>(orderLevelData->size()) - 1;
        // With 5 entries, level 7 reads entry 4 and level -1 reads entry 0.
        const ProductLevelData& entry =
            (*orderLevelData)[static_cast<std::size_t>(std::clamp(clientLevel.value(), 0, last))];
        platform::Random& random = engine().random();
        // The upper end is passed as the maximum plus one so that the maximum itself can come up;
        // the amounts below do the same.
        client->paymentGold = random.Range(entry.minPaymentAmount, entry.maxPaymentAmount + 1);
        client->orderList.reserve(entry.data.size());
        for (const ProductLimitData& limit : entry.data) {
            auto product = std::make_shared<Product>();
            product->type = limit.type;
            product->amount = random.Range(limit.minAmount, limit.maxAmount + 1);
            client->orderList.push_back(std::move(product));
        }
    }
    if (data) data->clientData = client;
    return client;
}

// Builds the client object and the rows showing its order. When the template or its
// ClientController is lacking, currentClient stays as it was, so SpawnRoutine tries again after
// its interval.
void StoreController::GenerateClient(const std::shared_ptr<ClientData>& clientData) {
    if (!clientData) return;
    platform::GameObject* object = engine().Instantiate(kClientTemplate, &transform());
    if (object == nullptr) return;
    if (spawnPoint != nullptr) object->transform().SetPosition(spawnPoint->position());
    ClientController* client = object->GetComponent<ClientController>();
    if (client == nullptr) {
        engine().Destroy(object);
        return;
    }
    client->Init(clientData,
                 clientStandPoint != nullptr ? clientStandPoint->position() : transform().position(), this);

    ClearItemView();
    if (itemViewTemplate != nullptr && orderListParent != nullptr) {
        _views.reserve(clientData->orderList.size());
        for (const std::shared_ptr<Product>& product : clientData->orderList) {
            platform::GameObject* entry = engine().Instantiate(*itemViewTemplate, orderListParent);
            OrderItemView* view =
                entry != nullptr ? entry->GetComponentInChildren<OrderItemView>(true) : nullptr;
            if (view == nullptr) continue;
            // The row shares the Product with the client's order instead of holding a copy.
            view->Init(product);
            _views.emplace_back(view);
        }
        if (auto* layout = orderListParent->gameObject().GetComponent<platform::VerticalLayout>())
            layout->Rebuild();
    }
    // Set last, once the client and its rows are complete, because the routines act on this
    // handle: SpawnRoutine holds back and OrderRoutine begins to serve.
    currentClient = client;
}

void StoreController::DecreaseItem(std::string_view itemType) {
    for (const platform::Handle<OrderItemView>& view : _views) {
        if (view && view->Type() == itemType) {
            view->Decrease();
            return;
        }
    }
}

// Drops the handles, then destroys every child of the list, including entries that had no
// OrderItemView and so were never in _views.
void StoreController::ClearItemView() {
    _views.clear();
    if (orderListParent == nullptr) return;
    // A copy: between frames a destroy takes the child out of the list at once.
    const std::vector<platform::Transform*> children = orderListParent->children();
    for (platform::Transform* child : children)
        engine().Destroy(&child->gameObject());
}

// False only when a client is waiting, the owner's bag is full and nothing in it is on the order.
// A bag with room left gives true, even if it holds nothing the client wants.
bool StoreController::IsPlayerCantSatisfyOrder(const OwnerController& owner) const {
    const ClientController* client = currentClient.get();
    if (client == nullptr || !client->data) return true;
    const StackController* bag = owner.crewController != nullptr ? owner.crewController->bagStack : nullptr;
    if (bag == nullptr || !bag->IsFull()) return true;
    for (const platform::Handle<StackItem>& item : bag->items) {
        if (item && item->data && IsWanted(item->data->type)) return true;
    }
    return false;
}

// Looks at types, not amounts: a product already filled still counts until OrderRoutine erases it
// from the list.
bool StoreController::IsWanted(std::string_view itemType) const {
    const ClientController* client = currentClient.get();
    if (client == nullptr || !client->data) return false;
    for (const std::shared_ptr<Product>& product : client->data->orderList) {
        if (product && product->type == itemType) return true;
    }
    return false;
}

void StoreController::OnBattleStart() {
    // currentClient and the lists of characters inside are kept, so the same order goes on after
    // the battle.
    StopStoreRoutines();
}

void StoreController::OnBattleEnd() {
    if (deskMesh != nullptr) deskMesh->SetActive(true);
    StartAllRoutines();
}

void StoreController::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    CrewController* crew = other.gameObject().GetComponentInParent<CrewController>();
    if (crew == nullptr) return;
    ForgetDeadCrews();
    // A second collider of a character already inside is no new arrival: one item per pass, and
    // no second complaint about the bag.
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    if (found != _insideCrews.end()) {
        ++_insideContacts[static_cast<std::size_t>(found - _insideCrews.begin())];
        return;
    }
    _insideCrews.emplace_back(crew);
    _insideContacts.push_back(1);
    OwnerController* owner = crew->gameObject().GetComponent<OwnerController>();
    if (owner == nullptr) return;
    const bool trashBinUsed = onBoardingDataHandler != nullptr && onBoardingDataHandler->data.didUsedTrashBin;
    // A false answer is the one that raises the event: this owner is stuck with a full bag of
    // unwanted items.
    if (!trashBinUsed && cantSellEvent != nullptr && !IsPlayerCantSatisfyOrder(*owner))
        cantSellEvent->Raise();
    _insideOwner = owner;
}

void StoreController::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    CrewController* crew = other.gameObject().GetComponentInParent<CrewController>();
    if (crew == nullptr) return;
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    // A leave without a known arrival, as can happen after Init has cleared the lists, changes
    // nothing.
    if (found == _insideCrews.end()) return;
    const auto index = static_cast<std::size_t>(found - _insideCrews.begin());
    // A character with two colliders inside has a count of 2; the first leave makes it 1 and the
    // character stays listed, the second makes it 0 and removes it.
    if (--_insideContacts[index] > 0) return;
    _insideCrews.erase(found);
    _insideContacts.erase(_insideContacts.begin() + static_cast<std::ptrdiff_t>(index));
    if (crew->gameObject().GetComponent<OwnerController>() != nullptr) _insideOwner.reset();
    ForgetDeadCrews();
}

void StoreController::ForgetDeadCrews() {
    // Runs from the back, so an erase only shifts entries that have been checked already.
    for (std::size_t i = _insideCrews.size(); i-- > 0;) {
        if (_insideCrews[i]) continue;
        _insideCrews.erase(_insideCrews.begin() + static_cast<std::ptrdiff_t>(i));
        _insideContacts.erase(_insideContacts.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int StoreController::LandedPaymentCount() const {
    if (paymentStack == nullptr) return 0;
    int count = 0;
    for (const platform::Handle<StackItem>& item : paymentStack->items)
        count += item ? 1 : 0;
    return count;
}

// The interval counts from one arrival to the next, not from a departure. At 5 seconds, a client
// served in 3 is followed 2 seconds later, and one served in 8 is followed at once.
platform::Routine StoreController::SpawnRoutine() {
    while (true) {
        co_await platform::WaitUntil([this] { return !currentClient; });
        GenerateClient(CreateClientData());
        co_await platform::WaitSeconds(spawnInterval.value());
    }
}

// Serves one client at a time. Each round goes through the products in order, passing items until
// nobody inside has the type; an unfinished order is looked at again in the next round. A finished
// one is paid, the store is freed for the next client, and the paid client is sent off after a
// short delay.
platform::Routine StoreController::OrderRoutine() {
    while (true) {
        co_await platform::WaitSeconds(kOrderLookInterval);
        // A copy, so that the waits below keep watching this client even if currentClient changes
        // meanwhile.
        const platform::Handle<ClientController> client = currentClient;
        if (!client || !client->data) continue;
        // Kept here: the record outlives the client object should it go on the way.
        const std::shared_ptr<ClientData> record = client->data;
        auto& orderList = record->orderList;

        bool clientGone = false;
        for (std::size_t i = 0; i < orderList.size() && !clientGone; ++i) {
            const std::shared_ptr<Product> product = orderList[i];
            if (!product) continue;
            while (product->amount > 0) {
                // A pointer to the handle: the predicate must hold nothing that needs destroying.
                co_await platform::WaitUntil(
                    [watched = &client] { return !*watched || (*watched)->IsReachedToTargetPosition(); });
                // The wait also ends when the client is gone, so the handle is checked again
                // before use, as after each pause in this loop.
                if (!client) {
                    clientGone = true;
                    break;
                }
                // One pass: at most one item from each character, in the order they came in.
                collection_.clear();
                for (std::size_t c = 0; c < _insideCrews.size(); ++c) {
                    CrewController* crew = _insideCrews[c].get();
                    if (crew == nullptr) continue;
                    if (StackItem* item = crew->TakeItem(product->type)) collection_.push_back(item);
                    // With 2 items still wanted and three carriers inside, the third is not asked.
                    if (static_cast<int>(collection_.size()) >= product->amount) break;
                }
                // Nobody inside has this type: the next product gets its turn, and this one keeps
                // its remaining amount.
                if (collection_.empty()) break;
                // The loop ends by product->amount coming down, which nothing in this method does
                // itself.
                client->AddToBaset(collection_);
                // These are raw pointers; none may be kept over the wait, during which an item
                // could be destroyed.
                collection_.clear();
                co_await platform::WaitSeconds(kPassInterval);
                if (!client) {
                    clientGone = true;
                    break;
                }
            }
        }
        if (clientGone) continue;

        // Erased only after the pass, since removing entries inside the loop would shift the
        // indices it walks by.
        std::erase_if(orderList, [](const std::shared_ptr<Product>& product) {
            return !product || product->amount == 0;
        });
        if (!orderList.empty()) {
            co_await platform::NextFrame();
            continue;
        }

        // The order is complete.
        if (orderCompleteEvent != nullptr) orderCompleteEvent->Raise();
        if (client) client->PlayOrderCompleteEffect();
        if (client && paymentStack != nullptr && !paymentStack->IsFull()) {
            // Read before the countdown starts, so the pace stays even: 8 coins land 0.05 seconds
            // apart.
            const int payment = record->paymentGold;
            UnpaidCoins unpaid;
            const std::vector<StackItem*> coins = client->Pay();
            unpaid.coins.assign(coins.begin(), coins.end());
            while (unpaid.next < unpaid.coins.size()) {
                // The index moves on before the coin is handed over, so a stop during the wait
                // does not destroy a coin already on the pile.
                StackItem* coin = unpaid.coins[unpaid.next++].get();
                // The record owes only what is not on the pile yet, so a payment cut short (and
                // saved so) is finished, not paid twice, when the client comes back.
                --record->paymentGold;
                if (coin == nullptr) continue;
                if (paymentStack->AddItem(coin)) {
                    co_await platform::WaitSeconds(kPaymentDuration / payment);
                } else {
                    engine().Destroy(&coin->gameObject());
                }
            }
        }
        // Both are cleared without a wait in between; otherwise SpawnRoutine could store the next
        // client's order in the record and have it wiped here.
        currentClient.reset();
        if (data) data->clientData.reset();
        // Kept in a member during the delay, so that StopStoreRoutines can still send this client
        // off if the routine is stopped here.
        leavingClient_ = client;
        co_await platform::WaitSeconds(kLeaveDelay);
        if (ClientController* paid = leavingClient_.get()) {
            leavingClient_.reset();
            paid->Leave(leavePoint != nullptr ? leavePoint->position() : paid->transform().position());
        }
        co_await platform::NextFrame();
    }
}

// Once coins lie on the pile, waits a moment and then hands them to the owner one by one. A round
// ends when the owner is not inside or no coin is left, and the next begins with the same delay.
platform::Routine StoreController::GoldRoutine() {
    if (paymentStack == nullptr) co_return;
    while (true) {
        co_await platform::WaitUntil([this] { return LandedPaymentCount() >= 1; });
        co_await platform::WaitSeconds(kGoldPickupDelay);
        // Counted again because the pile may have changed during the delay; an empty one would
        // make the division below divide by zero.
        const int landed = LandedPaymentCount();
        if (landed == 0) continue;
        // Fixed for the whole round, so a pile is emptied in itemTransportDuration.
        const double interval = static_cast<double>(itemTransportDuration.value()) / landed;
        while (true) {
            co_await platform::WaitSeconds(interval);
            OwnerController* owner = _insideOwner.get();
            if (owner == nullptr) break;
            StackItem* coin = paymentStack->TakeLastItem(kCoinType);
            if (coin == nullptr) break;
            // A gold stack that refuses the coin (too many in flight) leaves it on the pile.
            if (!owner->AddGold(coin) && !paymentStack->AddItem(coin)) engine().Destroy(&coin->gameObject());
        }
    }
}
