#include "characters/BotCrewController.h"

#include <algorithm>

#include "characters/CrewController.h"
#include "core/ClientData.h"
#include "economy/ClientController.h"
#include "economy/RandomPositionSelector.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/SourceCollectHandler.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/NavAgent.h"
#include "stack/StackController.h"

using ResourceSource::ResourceGenerator;
using ResourceSource::ResourceSourceController;

namespace {

// The order lines of the client standing at the store, or null when nobody stands there.
const std::vector<std::shared_ptr<Product>>* OrderLinesOf(const StoreController& store) {
    const ClientController* client = store.currentClient.get();
    if (client == nullptr || client->data == nullptr) return nullptr;
    return &client->data->orderList;
}

}  // namespace

void BotCrewController::Init(const std::shared_ptr<BotCrewData>& botCrewData) {
    if (botCrewData == nullptr) return;
    data = botCrewData;
    botCrewData->view = &gameObject();
    if (crew != nullptr) crew->Init(botCrewData->crewData, false);
    StartFarming();
}

void BotCrewController::StartFarming() {
    StopAllRoutines();
    SetSpeed(0.0f);
    farming_ = StartRoutine(FarmProgress());
}

void BotCrewController::OnEnable() {
    if (data != nullptr && !farming_.IsRunning()) StartFarming();
}

void BotCrewController::SetSpeed(float value) {
    if (animator != nullptr) animator->SetFloat(SpeedAnimationKey, value);
}

platform::Routine BotCrewController::FarmProgress() {
    co_await platform::NextFrame();
    while (true) {
        co_await platform::NextFrame();
        StoreController* const chosen = TryToGetRandomStore();
        if (chosen == nullptr) continue;
        // A store can be taken down while the bot walks; the handles notice it.
        const platform::Handle<StoreController> store(chosen);
        co_await HandleUnwantedBagItems(*chosen);
        if (!store || _bagKeptForUnfarmableOrder) continue;
        ResourceGenerator* const found = TryToGetRandomResourceSource(*store);
        if (found == nullptr) continue;
        const platform::Handle<ResourceGenerator> node(found);
        co_await MoveToPositionProgress(found->GetBotTargetPosition());
        if (node) co_await WaitUntilFarmingProcessDone(*node);
        if (!store) continue;
        // Nothing checks that the client is still there: a store without one takes nothing.
        if (store->botTargetPoint != nullptr) {
            co_await MoveToPositionProgress(store->botTargetPoint->GetPosition());
        }
        co_await platform::WaitSeconds(farmingInterval);
    }
}

StoreController* BotCrewController::TryToGetRandomStore() {
    const std::vector<StoreController*>& stores = engine().FindObjectsOfType<StoreController>();
    if (stores.empty()) return nullptr;
    StoreController* const store =
        stores[static_cast<std::size_t>(engine().random().Range(0, static_cast<int>(stores.size())))];
    const auto* lines = OrderLinesOf(*store);
    return lines != nullptr && !lines->empty() ? store : nullptr;
}

bool BotCrewController::OrdersAnythingToHarvest(const ClientData& client) {
    const std::vector<ResourceSourceController*>& fields =
        engine().FindObjectsOfType<ResourceSourceController>();
    return std::any_of(client.orderList.begin(), client.orderList.end(), [&](const auto& line) {
        return line != nullptr && line->amount > 0 &&
               std::any_of(fields.begin(), fields.end(), [&](const ResourceSourceController* field) {
                   return field->ResourceType() == line->type;
               });
    });
}

platform::Routine BotCrewController::HandleUnwantedBagItems(StoreController& selectedStore) {
    _bagKeptForUnfarmableOrder = false;
    if (data == nullptr || data->crewData.bagStackData.itemData.empty()) co_return;
    const ClientData* client = selectedStore.data != nullptr ? selectedStore.data->clientData.get() : nullptr;
    if (client != nullptr) {
        for (const auto& item : data->crewData.bagStackData.itemData) {
            if (item == nullptr) continue;
            const bool wanted =
                std::any_of(client->orderList.begin(), client->orderList.end(),
                            [&](const std::shared_ptr<Product>& line) {
                                return line != nullptr && line->amount > 0 && line->type == item->type;
                            });
            // One wanted item keeps the whole bag, the unwanted ones included.
            if (wanted) co_return;
        }
        // A client who orders only what no field yields (crafted boxes) gives the bot nothing to
        // fetch instead: emptying the bag would throw its load away for nothing.
        if (!OrdersAnythingToHarvest(*client)) {
            _bagKeptForUnfarmableOrder = true;
            co_return;
        }
    }
    co_await RemoveUnwantedItems();
}

platform::Routine BotCrewController::RemoveUnwantedItems() {
    // Thrown away: nobody pays for them.
    if (bagStack == nullptr) {
        if (data != nullptr) data->crewData.bagStackData.itemData.clear();
        co_return;
    }
    do {
        bagStack->Clear();
        if (data != nullptr) data->crewData.bagStackData.itemData.clear();
        // Items still flying in land after the clear, outside the record: they go as well, or the
        // bot would carry and deliver items that its saved bag does not have.
        co_await platform::WaitUntil([this] { return bagStack->UpdateItems.empty(); });
    } while (!bagStack->items.empty());
}

ResourceGenerator* BotCrewController::TryToGetRandomResourceSource(StoreController& selectedStore) {
    const auto* lines = OrderLinesOf(selectedStore);
    if (lines == nullptr || lines->empty()) return nullptr;
    platform::Random& random = engine().random();
    _shuffledLines.clear();
    for (const auto& line : *lines) {
        if (line != nullptr) _shuffledLines.emplace_back(random.NewGuid(), line.get());
    }
    if (_shuffledLines.empty()) return nullptr;
    std::sort(_shuffledLines.begin(), _shuffledLines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::vector<ResourceSourceController*>& fields =
        engine().FindObjectsOfType<ResourceSourceController>();
    ResourceSourceController* chosen = nullptr;
    // Busy fields are passed over for every line before any of them is joined.
    for (const auto& [key, line] : _shuffledLines) {
        for (ResourceSourceController* field : fields) {
            if (field->ResourceType() == line->type && !field->HasWorker()) {
                chosen = field;
                break;
            }
        }
        if (chosen != nullptr) break;
    }
    if (chosen == nullptr) {
        // A line nobody farms (a crafted product) finds no field here either.
        const std::string& firstType = _shuffledLines.front().second->type;
        for (ResourceSourceController* field : fields) {
            if (field->ResourceType() == firstType) {
                chosen = field;
                break;
            }
        }
    }
    if (chosen == nullptr || chosen->generators.empty()) return nullptr;
    const int count = static_cast<int>(chosen->generators.size());
    // The last node of a field is left to the others unless it is the only one.
    const int index = count == 1 ? 0 : random.Range(0, count - 1);
    return chosen->generators[static_cast<std::size_t>(index)];
}

platform::Routine BotCrewController::WaitUntilFarmingProcessDone(ResourceGenerator& targetResource) {
    const platform::Handle<ResourceGenerator> target(&targetResource);
    if (sourceCollectHandler != nullptr) sourceCollectHandler->SetEnabled(true);
    co_await platform::WaitSeconds(waitBeforeBagCheck);
    while (true) {
        if (bagStack == nullptr || bagStack->IsFull()) break;
        co_await platform::WaitSeconds(kFarmingCheckSeconds);
        // A node taken down with its field leaves nothing to wait for.
        if (!target) break;
        if (target->ResourceLevel() != 0) continue;
        _roamTargets.clear();
        for (ResourceGenerator* node : engine().FindObjectsOfType<ResourceGenerator>()) {
            if (node->ResourceLevel() > 0 && node->ItemType() == target->ItemType())
                _roamTargets.push_back(node);
        }
        if (_roamTargets.empty() || agent == nullptr) continue;
        ResourceGenerator* next = _roamTargets[static_cast<std::size_t>(
            engine().random().Range(0, static_cast<int>(_roamTargets.size())))];
        agent->SetDestination(next->GetBotTargetPosition());
        co_await WaitUntilPathCompleted();
    }
    if (sourceCollectHandler != nullptr) sourceCollectHandler->SetEnabled(false);
}

platform::Routine BotCrewController::MoveToPositionProgress(glm::vec3 target) {
    if (agent != nullptr) agent->SetDestination(target);
    co_await WaitUntilPathCompleted();
}

platform::Routine BotCrewController::WaitUntilPathCompleted() {
    SetSpeed(1.0f);
    if (agent != nullptr) {
        co_await platform::WaitUntil([this] { return !agent->pathPending(); });
        co_await platform::WaitUntil(
            [this] { return agent->remainingDistance() <= agent->stoppingDistance; });
        co_await platform::WaitUntil([this] {
            const glm::vec3 velocity = agent->velocity();
            return !agent->hasPath() || glm::dot(velocity, velocity) == 0.0f;
        });
    }
    SetSpeed(0.0f);
}
