#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class Collider;
}
class StackController;

// Picks loose items of one type lying nearby into its stack, every 0.1 s. Only items that lie on
// the ground ready to be picked up count; a full stack leaves them there, still collectable.
class ItemCollector : public platform::Component {
public:
    static constexpr double kInterval = 0.1;

    // The item type it picks up, compared exactly.
    std::string type;
    // Initialised by its owner.
    StackController* stack = nullptr;
    // Radius around the collector's position.
    float detectionRange = 1.0f;

    void Awake() override;
    // The rhythm restarts whenever the collector comes back after a deactivation.
    void OnEnable() override;

    // One look around: every collectable item of its type in range goes to the stack.
    void CollectNearbyItems();

private:
    platform::Routine Collect();

    // Reused by every look around, so the rhythm allocates nothing.
    std::vector<platform::Collider*> hits_;
};
