/*
 * Runs a client's visit: it walks to the desk, fills its basket, produces coins and leaves. The
 * store drives the steps, and each delivered item is reported back to it. Both walks share one
 * routine handle, so a new walk replaces the one under way, and the reached flag tells when the
 * current one has ended.
 */
#include "economy/ClientController.h"

#include <string>

#include "economy/StoreController.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/WalkableSurface.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

constexpr int kRunTrigger = platform::Animator::StringToHash("Run");
constexpr int kWaveTrigger = platform::Animator::StringToHash("Wave");
constexpr const char* kCoinType = "Gold";

}  // namespace

void ClientController::Init(const std::shared_ptr<ClientData>& clientData, const glm::vec3& standPosition,
                            StoreController* parent) {
    data = clientData;
    if (data) {
        data->view = &gameObject();
        if (stack != nullptr) stack->Init(data->stack);
    }
    parentController = parent;
    // Two walks at once would both steer the agent and set the reached flag.
    StopRoutine(walk_);
    walk_ = StartRoutine(MoveTo(standPosition));
}

void ClientController::AddToBaset(const std::vector<StackItem*>& items) {
    for (StackItem* item : items) {
        if (item == nullptr || !item->data) continue;
        // Copied first, because the item may be destroyed on the next line while the count-down
        // still needs its type.
        const std::string type = item->data->type;
        if (stack == nullptr || !stack->AddItem(item)) engine().Destroy(&item->gameObject());
        if (parentController != nullptr) parentController->DecreaseItem(type);
    }
}

std::vector<StackItem*> ClientController::Pay() {
    std::vector<StackItem*> coins;
    // A missing record or an amount of 0 or less pays no coins.
    const int count = data ? data->paymentGold : 0;
    if (count <= 0) return coins;
    coins.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        platform::GameObject* object = engine().Instantiate(kCoinType, &transform());
        // A coin that can't be made ends the payment early; the coins made so far are still
        // returned.
        if (object == nullptr) break;
        StackItem* coin = object->GetComponent<StackItem>();
        if (coin == nullptr) {
            engine().Destroy(object);
            break;
        }
        // Each coin gets a fresh record, so no two coins share one.
        coin->data = std::make_shared<StackItemData>();
        coin->data->type = kCoinType;
        coins.push_back(coin);
    }
    return coins;
}

void ClientController::Leave(const glm::vec3& leavePosition) {
    StopRoutine(walk_);
    walk_ = StartRoutine(LeaveTo(leavePosition));
}

void ClientController::PlayOrderCompleteEffect() {
    if (orderCompletedEmoji != nullptr) orderCompletedEmoji->Play();
}

platform::Routine ClientController::MoveTo(glm::vec3 target) {
    // Cleared before the first wait, so the arrival at the previous target isn't taken for this
    // one.
    isReachedToTargetPosition_ = false;
    if (agent == nullptr) {
        // Nothing to walk with: it is where it is going.
        isReachedToTargetPosition_ = true;
        co_return;
    }
    // The agent was switched off at the end of the last walk and has to be on before it gets a
    // destination.
    agent->SetEnabled(true);
    // A client made during the scene's start-up is older than the walkable surface, which the
    // scene builds on its first frame.
    platform::WalkableSurface& surface = engine().System<platform::WalkableSurface>();
    if (!surface.hasSurface()) co_await platform::WaitUntil([&surface] { return surface.hasSurface(); });
    agent->SetDestination(target);
    if (animator != nullptr) animator->SetTrigger(kRunTrigger);
    // Arrival is checked in stages: the path is ready, the target is within stopping distance, and
    // the agent has come to rest. Testing the distance first could judge a path that isn't worked
    // out yet.
    co_await platform::WaitUntil([this] { return !agent->pathPending(); });
    co_await platform::WaitUntil([this] { return agent->remainingDistance() <= agent->stoppingDistance; });
    co_await platform::WaitUntil(
        [this] { return !agent->hasPath() || agent->velocity() == glm::vec3(0.0f); });
    isReachedToTargetPosition_ = true;
    if (animator != nullptr) animator->SetTrigger(kWaveTrigger);
    agent->SetEnabled(false);
}

platform::Routine ClientController::LeaveTo(glm::vec3 target) {
    // The object goes only after the whole walk has finished; without an agent the walk ends at
    // once, and so does the client.
    co_await MoveTo(target);
    engine().Destroy(&gameObject());
}
