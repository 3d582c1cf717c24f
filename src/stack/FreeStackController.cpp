#include "stack/FreeStackController.h"

#include "characters/OwnerController.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"

namespace {

OwnerController* OwnerOf(platform::Collider& collider) {
    platform::GameObject& object = collider.gameObject();
    if (!object.CompareTag("Player")) return nullptr;
    return object.GetComponentInParent<OwnerController>();
}

}  // namespace

void FreeStackController::OnEnable() {
    StartRoutine(HandOut());
}

platform::Routine FreeStackController::HandOut() {
    while (true) {
        co_await platform::NextFrame();
        OwnerController* owner = _owner.get();
        if (stack == nullptr || stack->items.empty() || owner == nullptr) continue;
        const int landed = static_cast<int>(stack->items.size());
        if (StackItem* coin = stack->TakeLastItem("Gold")) {
            // A full gold stack refuses the coin: it goes back onto the pile, so none is lost.
            if (!owner->AddGold(coin)) stack->AddItem(coin);
        }
        // Whole seconds: 1 after the last coin of the pile, otherwise 0, which still ends the
        // wait only on the next frame. With the wait for a frame above that makes two frames a
        // coin.
        co_await platform::WaitSeconds(static_cast<double>(1 / landed));
    }
}

void FreeStackController::OnTriggerEnter(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr) return;
    if (_owner.get() == owner) {
        ++ownerContacts_;
        return;
    }
    _owner = owner;
    ownerContacts_ = 1;
}

void FreeStackController::OnTriggerExit(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr || _owner.get() != owner) return;
    if (--ownerContacts_ > 0) return;
    _owner.reset();
    ownerContacts_ = 0;
}
