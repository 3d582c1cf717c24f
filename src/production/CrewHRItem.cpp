#include "production/CrewHRItem.h"

#include <string>

#include "core/CrewDataHandler.h"
#include "economy/OrderItemView.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "production/CrewHRController.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Production {

namespace {

constexpr const char* kCoinType = "Gold";
constexpr double kRunToIdleDelay = 1.0;  // real time
constexpr double kJoinDelay = 1.0;

}  // namespace

void CrewHRItem::Init(const std::shared_ptr<CrewHRItemData>& crewData) {
    if (!crewData) return;
    data = crewData;
    data->view = platform::Handle<platform::GameObject>(gameObject());
    if (goldStack != nullptr) {
        goldStackData_ = StackData{};
        goldStack->Init(goldStackData_);
    }
    UpdatePrice();
    if (animator == nullptr && crewDummy != nullptr)
        animator = crewDummy->GetComponentInChildren<platform::Animator>(true);
    if (animator != nullptr) {
        animator->SetTrigger("Run");
        const platform::Handle<platform::Animator> figure(*animator);
        engine().After(
            kRunToIdleDelay,
            [figure] {
                if (figure) figure->SetTrigger("Idle");
            },
            platform::Clock::Real, &gameObject());
    }
    // Paid in full but saved before its bot came: the bot comes now, or the gold would be lost.
    if (data->payment <= 0) StartJoining();
}

void CrewHRItem::Take(StackItem* item) {
    if (item == nullptr) return;
    if (!data || data->payment <= 0) {
        engine().Destroy(&item->gameObject());
        return;
    }
    --data->payment;
    if (itemView != nullptr) itemView->Decrease();
    if (goldStack == nullptr || !goldStack->AddItem(item)) engine().Destroy(&item->gameObject());
    if (data->payment == 0) StartJoining();
}

void CrewHRItem::UpdatePrice() {
    price_ = std::make_shared<Product>();
    price_->type = kCoinType;
    price_->amount = data ? data->payment : 0;
    if (itemView != nullptr) itemView->Init(price_);
}

void CrewHRItem::StartJoining() {
    if (joining_) return;
    joining_ = true;
    StartRoutine(JoinToBoatProgress());
}

platform::Routine CrewHRItem::JoinToBoatProgress() {
    co_await platform::WaitSeconds(kJoinDelay);
    DataManagement::Handlers::CrewDataHandler* const handler = crewDataHandler;
    if (handler == nullptr) {
        // Nobody to create the bot: the paid record stays as it is (saved, not lost) and the
        // station stops waiting for it.
        joining_ = false;
        co_return;
    }
    // Bot n stands on spawn point n: with every point taken the hire waits rather than put two
    // bots on one (only a queue restored from an older save gets here).
    co_await platform::WaitUntil([handler] {
        return handler->island == nullptr ||
               static_cast<int>(handler->container.list.size()) < handler->island->crewSpawnPointCount();
    });
    const std::size_t before = handler->container.list.size();
    platform::GameObject* const bot = handler->CreateCrewData();
    if (handler->container.list.size() == before) {
        // No bot record could be made (no spawn points at all): the candidate keeps its record.
        joining_ = false;
        co_return;
    }
    if (CrewHRController* owner = station.get()) owner->OnCrewJoined(data);
    if (bot != nullptr && crewDummy != nullptr) {
        const glm::vec3 where = crewDummy->transform().position();
        // An agent is moved by its own teleport, so it stays on the walkable surface.
        platform::NavAgent* const agent = bot->GetComponentInChildren<platform::NavAgent>(true);
        if (agent != nullptr)
            agent->Warp(where);
        else
            bot->transform().SetPosition(where);
    }
    if (crewDummy != nullptr) {
        engine().Destroy(crewDummy);
        crewDummy = nullptr;
        animator = nullptr;
    }
    crewGenerateEvent.Raise();
}

}  // namespace Production
