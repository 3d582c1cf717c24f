#include "economy/StoreBarrierController.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

void StoreBarrierController::Awake() {
    if (storeCount == nullptr) return;
    storeCountSubscription_ = storeCount->Changed.Subscribe([this](const int&) { Check(false); });
    Check(true);
}

void StoreBarrierController::OnDestroy() {
    storeCountSubscription_.Reset();
}

void StoreBarrierController::Check(bool starting) {
    if (removing_ || storeCount == nullptr || storeCount->value() < storeId) return;
    removing_ = true;
    storeCountSubscription_.Reset();
    platform::GameObject& barrier = gameObject();
    // Gone from sight and from the physics at once, whatever the destroy waits for.
    barrier.SetActive(false);
    if (starting) {
        // Still inside the scene's start-up, which is awakening this very object's other parts:
        // the object must outlive that, so it is destroyed on the first frame.
        engine().After(
            0.0, [&barrier] { barrier.engine().Destroy(&barrier); }, platform::Clock::Game, &barrier);
        return;
    }
    // The walkable surface hears of the barrier's obstacle going and opens the way by itself.
    engine().Destroy(&barrier);
}
