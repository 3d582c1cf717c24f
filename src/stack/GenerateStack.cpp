/*
 * Builds a pile in two stages: first the pile object, whose stack is bound to a record living on
 * it, then its items, created one by one and handed to AddItem. The items are still in flight when
 * the stack is returned, since AddItem only starts their movement.
 */
#include "stack/GenerateStack.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

// Just above the ground, so nothing sinks into it.
constexpr glm::vec3 kDropLift{0.0f, 0.2f, 0.0f};

// The record of a generated pile: nobody saves it, so it lives on the pile itself and goes with
// it.
class LoosePileRecord : public platform::Component {
public:
    StackData record;
};

}  // namespace

StackController* GenerateStack::Do(platform::Transform* targetPoint) {
    if (targetPoint == nullptr || itemStackTemplate == nullptr) return nullptr;
    platform::Engine& e = engine();
    const glm::vec3 at = targetPoint->position() + kDropLift;

    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    platform::GameObject* pile = e.Instantiate(*itemStackTemplate, at, upright, parent);
    StackController* stack = pile->GetComponent<StackController>();
    if (stack == nullptr) {
        e.Destroy(pile);
        return nullptr;
    }
    // Must come before the loop: IsFull and AddItem both work on the record bound here.
    stack->Init(pile->AddComponent<LoosePileRecord>().record);

    const platform::Template* itemTemplate = e.templates().Load(itemData.type);
    if (itemTemplate == nullptr) return stack;
    // Items in flight already count as records, so an itemLimit of 5 with itemAmount 8 stops after
    // five.
    for (int i = 0; i < itemAmount && !stack->IsFull(); ++i) {
        platform::GameObject* object = e.Instantiate(*itemTemplate, at, upright, parent);
        StackItem* item = object->GetComponent<StackItem>();
        if (item == nullptr) {
            e.Destroy(object);
            break;
        }
        // Set before AddItem, which refuses an item without a record.
        item->data = std::make_shared<StackItemData>(
            StackItemData{itemData.type, itemData.received, itemData.collectableFromGround});
        stack->AddItem(item);
    }
    return stack;
}
