/*
 * Moves items one at a time from a pile into the bag of the player standing in the trigger zone.
 * The trigger methods keep _owner up to date, and the HandOut loop, started on enable, calls
 * HandOverOne at the set interval whether or not anybody is there.
 */
#include "production/GeneratedItemPickup.h"

#include "characters/CrewController.h"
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

void GeneratedItemPickup::OnEnable() {
    StartRoutine(HandOut());
}

bool GeneratedItemPickup::HandOverOne() {
    OwnerController* owner = _owner.get();
    if (owner == nullptr || stack == nullptr || owner->crewController == nullptr) return false;
    StackController* bag = owner->crewController->bagStack;
    // Room is checked before an item is taken, so a full bag leaves the pile untouched.
    if (bag == nullptr || bag->IsFull()) return false;
    StackItem* item = stack->TakeLastItem(type);
    if (item == nullptr) return false;
    // The bag had room a moment ago; should it refuse all the same, the item stays on the pile.
    if (bag->AddItem(item)) return true;
    stack->AddItem(item);
    return false;
}

platform::Routine GeneratedItemPickup::HandOut() {
    while (true) {
        co_await platform::WaitSeconds(interval);
        HandOverOne();
    }
}

void GeneratedItemPickup::OnTriggerEnter(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr) return;
    if (_owner.get() == owner) {
        // Contacts are counted because one player may touch with several colliders: two enters
        // give 2, the first exit leaves 1 and keeps the player, the second clears it.
        ++ownerContacts_;
        return;
    }
    _owner = owner;
    ownerContacts_ = 1;
}

void GeneratedItemPickup::OnTriggerExit(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr || _owner.get() != owner) return;
    if (--ownerContacts_ > 0) return;
    _owner.reset();
    ownerContacts_ = 0;
}
