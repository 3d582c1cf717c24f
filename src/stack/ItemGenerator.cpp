/*
 * Finds the player, creates one item under the generator and passes it to the gold stack, whose
 * AddItem detaches it and starts its flight.
 */
#include "stack/ItemGenerator.h"

#include "characters/OwnerController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

void ItemGenerator::GenerateItem() {
    if (!itemData) return;
    platform::Engine& e = engine();
    OwnerController* owner = e.FindObjectOfType<OwnerController>();
    // Checked before creating anything, since a full stack would refuse the item and leave it
    // stranded.
    if (owner == nullptr || owner->goldStack == nullptr || owner->goldStack->IsFull()) return;
    platform::GameObject* object = e.Instantiate(itemData->type, &transform());
    if (object == nullptr) return;
    StackItem* item = object->GetComponent<StackItem>();
    if (item == nullptr) {
        e.Destroy(object);
        return;
    }
    item->data = itemData;
    owner->goldStack->AddItem(item);
}
