/*
 * Loads the template named by the record's type, creates it unrotated just above the target and
 * gives it a record. The item joins no stack here; the caller receives it loose.
 */
#include "stack/GenerateItem.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackItem.h"

namespace {
// Just above the ground, so the item does not sink into it.
constexpr glm::vec3 kDropLift{0.0f, 0.2f, 0.0f};
}  // namespace

StackItem* GenerateItem::Do(platform::Transform* targetPoint) {
    if (targetPoint == nullptr) return nullptr;
    const platform::Template* source = engine().templates().Load(itemData.type);
    if (source == nullptr) return nullptr;
    platform::GameObject* object =
        engine().Instantiate(*source, targetPoint->position() + kDropLift, glm::quat(1, 0, 0, 0), parent);
    StackItem* item = object->GetComponent<StackItem>();
    // A template without a StackItem is no use to the caller, so its object is removed again.
    if (item == nullptr) {
        engine().Destroy(object);
        return nullptr;
    }
    item->data = std::make_shared<StackItemData>(
        StackItemData{itemData.type, itemData.received, itemData.collectableFromGround});
    return item;
}
