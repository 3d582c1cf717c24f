#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/ClientData.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class Animator;
class NavAgent;
class ParticleEffect;
}  // namespace platform
class StackController;
class StackItem;
class StoreController;

// A client of a store: walks from the spawn point to the desk, collects its order in its basket,
// pays and walks away.
class ClientController : public platform::Component {
public:
    // On only while the client walks.
    platform::NavAgent* agent = nullptr;
    platform::Animator* animator = nullptr;
    std::shared_ptr<ClientData> data;
    // The basket.
    StackController* stack = nullptr;
    platform::ParticleEffect* orderCompletedEmoji = nullptr;
    // The store serving it; the client lives under the store's object.
    StoreController* parentController = nullptr;

    // True once it stands where it last walked to.
    bool IsReachedToTargetPosition() const { return isReachedToTargetPosition_; }

    // Binds the record (its basket comes back as saved) and walks to the stand position.
    void Init(const std::shared_ptr<ClientData>& clientData, const glm::vec3& standPosition,
              StoreController* parent);
    // Each item goes into the basket and counts the order down. An item the basket refuses is
    // counted as well and destroyed, so nothing hangs in the air.
    void AddToBaset(const std::vector<StackItem*>& items);
    // The payment: paymentGold new coins under the client, for the store's pile.
    std::vector<StackItem*> Pay();
    // Walks to the position, then goes.
    void Leave(const glm::vec3& leavePosition);
    void PlayOrderCompleteEffect();

private:
    platform::Routine MoveTo(glm::vec3 target);
    platform::Routine LeaveTo(glm::vec3 target);

    bool isReachedToTargetPosition_ = false;
    platform::RoutineHandle walk_;
};
