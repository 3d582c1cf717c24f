#include "stack/ItemCollector.h"

#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "stack/StackController.h"

namespace {
// Items rarely crowd more than this around one collector.
constexpr std::size_t kExpectedHits = 32;
}  // namespace

void ItemCollector::Awake() {
    hits_.reserve(kExpectedHits);
}

void ItemCollector::OnEnable() {
    StartRoutine(Collect());
}

platform::Routine ItemCollector::Collect() {
    while (true) {
        co_await platform::WaitSeconds(kInterval);
        CollectNearbyItems();
    }
}

void ItemCollector::CollectNearbyItems() {
    if (stack == nullptr) return;
    platform::Physics::OverlapSphere(transform().position(), detectionRange, hits_);
    for (platform::Collider* hit : hits_) {
        platform::GameObject& object = hit->gameObject();
        if (!object.CompareTag("Item")) continue;
        StackItem* item = object.GetComponent<StackItem>();
        if (item == nullptr || !item->data) continue;
        if (!item->data->collectableFromGround || item->data->type != type) continue;
        // A full stack refuses it; the item stays on the ground for the next look.
        stack->AddItem(item);
    }
}
