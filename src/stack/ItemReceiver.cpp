#include "stack/ItemReceiver.h"

#include <algorithm>

#include "characters/CrewController.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"

namespace {

CrewController* CrewOf(platform::Collider& collider) {
    platform::GameObject& object = collider.gameObject();
    if (!object.CompareTag("Player")) return nullptr;
    return object.GetComponentInParent<CrewController>();
}

// A crew carries a handful of colliders at most, and few crews fit into one zone.
constexpr std::size_t kExpectedCrews = 8;

}  // namespace

void ItemReceiver::Awake() {
    _insideCrews.clear();
    _insideCrews.reserve(kExpectedCrews);
    contacts_.reserve(kExpectedCrews);
    if (stack != nullptr) stack->Init(stackData_);
}

void ItemReceiver::OnEnable() {
    StartRoutine(Receive());
}

platform::Routine ItemReceiver::Receive() {
    while (true) {
        co_await platform::WaitSeconds(kInterval);
        // By index: a bag's callback may switch a character off, which takes it out of the list.
        for (std::size_t i = 0; i < _insideCrews.size();) {
            CrewController* crew = _insideCrews[i].get();
            if (crew == nullptr) {
                // Its object always says goodbye when it goes; a crew component removed on its
                // own does not.
                Forget(i);
                continue;
            }
            if (crew->IsOwner) ReceiveItemFromCrew(crew);
            ++i;
        }
    }
}

void ItemReceiver::ReceiveItemFromCrew(CrewController* crew) {
    if (crew == nullptr || crew->bagStack == nullptr || stack == nullptr) return;
    StackController& bag = *crew->bagStack;
    if (bag.items.empty() || stack->IsFull()) return;
    StackItem* item = bag.TakeLastItem();
    if (item == nullptr) return;
    // Only an item without a record is refused here; it goes back rather than being lost.
    if (!stack->AddItem(item)) bag.AddItem(item);
}

void ItemReceiver::OnTriggerEnter(platform::Collider& other) {
    CrewController* crew = CrewOf(other);
    if (crew == nullptr) return;
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    if (found != _insideCrews.end()) {
        ++contacts_[static_cast<std::size_t>(found - _insideCrews.begin())];
        return;
    }
    _insideCrews.emplace_back(crew);
    contacts_.push_back(1);
}

void ItemReceiver::OnTriggerExit(platform::Collider& other) {
    CrewController* crew = CrewOf(other);
    if (crew == nullptr) return;
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    if (found == _insideCrews.end()) return;
    const auto index = static_cast<std::size_t>(found - _insideCrews.begin());
    if (--contacts_[index] == 0) Forget(index);
}

void ItemReceiver::Forget(std::size_t index) {
    _insideCrews.erase(_insideCrews.begin() + static_cast<std::ptrdiff_t>(index));
    contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(index));
}
